/*
 * Looks the class up once, in the constructor, and keeps it as a global reference under the name
 * Java itself reports. When the lookup fails class_ stays null, so found() is false and later
 * static calls return empty results.
 */
#include "platform/device/AndroidJavaClass.h"

#include "platform/device/JavaMembers.h"

namespace platform {

AndroidJavaClass::AndroidJavaClass(std::string_view className) {
    className_ = std::string(className);
    JNIEnv* e = jni::env();
    if (e == nullptr) {
        jni::logBridge("no Java VM for class " + className_);
        return;
    }
    auto cls = jni::findClass(e, className);
    if (!cls) {
        auto thrown = jni::takeException(e);
        jni::logBridge("class " + className_ + " not found" + (thrown ? " (" + *thrown + ")" : ""));
        return;
    }
    JavaHandleAccess::setClass(*this, e, cls.get(), jni::classNameOf(e, cls.get()));
}

}  // namespace platform
