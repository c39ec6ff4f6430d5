#pragma once

#include "app/LoadableModule.h"

#include <iosfwd>

namespace orvane {

// Finds and opens the program's loadable modules: the modes module and the desktop module.
class ModuleLoader
{
public:
    // The module's entry, the module found beside the executable (the build tree) or in
    // "../lib/orvane" from its folder (an installed tree), loaded and never closed. Null when the
    // module or its entry cannot be found, with the reason on `error`.
    template<typename Entry> static Entry entry(const LoadableModule<Entry>& module, std::ostream& error)
    {
        return reinterpret_cast<Entry>(address(module.file, module.entry, module.what, error));
    }

private:
    static void* address(const char* file, const char* entry, const char* what, std::ostream& error);
};

} // namespace orvane
