#pragma once
#include <string_view>

#include "platform/device/AndroidJavaObject.h"

namespace platform {

// A handle on a Java class by its fully qualified name (dots or slashes), for
// its static methods and static fields.
class AndroidJavaClass : public JavaHandle {
  public:
    explicit AndroidJavaClass(std::string_view className);

    bool found() const { return class_ != nullptr; }
};

}  // namespace platform
