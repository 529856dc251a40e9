// A control property: reads like a plain field, and tells its control when it changes so the
// window is repainted only when something visible changed.
#pragma once

#include <utility>

namespace ui {

class PropertyOwner {
public:
    virtual void PropertyChanged() = 0;

protected:
    ~PropertyOwner() = default;
};

template <class T>
class Property {
public:
    Property(PropertyOwner* owner, T value) : owner_(owner), value_(std::move(value)) {}
    Property(const Property&) = delete;

    operator const T&() const { return value_; }
    const T& get() const { return value_; }

    Property& operator=(const T& value) {
        if (!(value_ == value)) {
            value_ = value;
            owner_->PropertyChanged();
        }
        return *this;
    }
    // Copies the value only: assigning one control's Left to another's must not copy owners.
    Property& operator=(const Property& other) { return *this = other.value_; }

    friend bool operator==(const Property& a, const T& b) { return a.value_ == b; }

private:
    PropertyOwner* owner_;
    T value_;
};

}  // namespace ui
