#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace orvane {

struct GObjectRelease
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

// One reference to a GObject, dropped with the pointer.
template<typename Object> using GObjectPointer = std::unique_ptr<Object, GObjectRelease>;

struct GVariantRelease
{
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

using GVariantPointer = std::unique_ptr<GVariant, GVariantRelease>;

// The error a GLib call may fill in; freed with the holder. Errors are only ever tested here:
// a failed read counts as a missing value.
class GErrorHolder
{
public:
    GErrorHolder() = default;
    GErrorHolder(const GErrorHolder&) = delete;
    GErrorHolder& operator=(const GErrorHolder&) = delete;
    ~GErrorHolder() { g_clear_error(&error); }

    GError** out()
    {
        g_clear_error(&error);
        return &error;
    }
    explicit operator bool() const { return error != nullptr; }

private:
    GError* error = nullptr;
};

} // namespace orvane
