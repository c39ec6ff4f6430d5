#pragma once

#include "model/ChangePublisher.h"

#include <utility>

namespace orvane {

// A field of an observed object whose every assignment first tells the object's subscribers, even
// when the value does not change (views then re-read what they show).
template<typename Value> class Published
{
public:
    Published(ChangePublisher& publisher, Value initial)
        : publisher(publisher)
        , stored(std::move(initial))
    {
    }
    Published(const Published&) = delete;

    Published& operator=(Value value)
    {
        publisher.send();
        stored = std::move(value);
        return *this;
    }
    Published& operator=(const Published&) = delete;

    const Value& operator*() const { return stored; }
    const Value* operator->() const { return &stored; }
    const Value& get() const { return stored; }

private:
    ChangePublisher& publisher;
    Value stored;
};

} // namespace orvane
