/*
 * Carries out constructor calls, method calls and static field reads for the Java handles. The
 * header's templates pack the arguments into JavaArgument values and name the wanted result kind.
 * Each operation here then gets the JNIEnv, checks the handle, has the jni::find functions choose
 * a member id by reflection, makes the JNI call and takes any exception Java left pending. The
 * order matters, because each step uses what the one before it proved: JNI does not accept a null
 * id, and few of its functions may run while an exception is pending.
 */
#include "platform/device/AndroidJavaObject.h"

#include <vector>

#include "platform/device/JavaMembers.h"

namespace platform {
namespace {

using jni::logBridge;

// The JNI argument array for a call; the strings made for it live as long as
// the array is needed.
class CallArguments {
  public:
    // Fills one jvalue per argument and picks the union member by the variant's type: ("a", 3,
    // true) fills l, i and z. JNI reads each slot as the method's signature says and checks
    // nothing, so this relies on the lookup having matched an int only to an int parameter and a
    // bool only to a boolean one.
    CallArguments(JNIEnv* e, std::span<const JavaArgument> args) : values_(args.size()) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            jvalue& value = values_[i];
            if (auto* text = std::get_if<std::string>(&args[i])) {
                strings_.push_back(jni::newString(e, *text));
                value.l = strings_.back().get();
            } else if (auto* number = std::get_if<int>(&args[i])) {
                value.i = *number;
            } else if (auto* flag = std::get_if<bool>(&args[i])) {
                value.z = *flag ? JNI_TRUE : JNI_FALSE;
            } else {
                // Borrowed from the handle in `args`, which must therefore outlive the call. A
                // null handle gives nullptr, which Java receives as null.
                value.l = JavaHandleAccess::object(std::get<AndroidJavaObject>(args[i]));
            }
        }
    }
    const jvalue* values() const { return values_.data(); }

  private:
    std::vector<jvalue> values_;
    std::vector<jni::LocalRef<jstring>> strings_;
};

}  // namespace

void AndroidJavaObject::construct(std::string_view className, std::vector<JavaArgument> args) {
    className_ = std::string(className);
    std::string what = "new " + jni::describeCall(className, args);
    JNIEnv* e = jni::env();
    if (e == nullptr) {
        logBridge("no Java VM for " + what);
        return;
    }
    auto cls = jni::findClass(e, className);
    if (!cls) {
        auto thrown = jni::takeException(e);
        logBridge("class " + className_ + " not found" + (thrown ? " (" + *thrown + ")" : ""));
        return;
    }
    // Set before the constructor is looked up, so an object whose construction fails is null but
    // can still call static methods.
    JavaHandleAccess::setClass(*this, e, cls.get(), jni::classNameOf(e, cls.get()));
    std::string problem;
    jmethodID constructor = jni::findConstructor(e, cls.get(), args, problem);
    if (constructor == nullptr) {
        logBridge(className_ + ": " + problem);
        return;
    }
    CallArguments values(e, args);
    jni::LocalRef<jobject> made(e, e->NewObjectA(cls.get(), constructor, values.values()));
    if (auto thrown = jni::takeException(e)) {
        logBridge(what + " threw " + *thrown);
        return;
    }
    // `made` is a local reference that ends with this scope; the handle needs a global one to stay
    // usable afterwards.
    object_ = jni::makeGlobal(e, made.get());
}

JavaHandle::Result JavaHandle::invoke(std::string_view method, bool isStatic, JavaReturn returns,
                                      std::vector<JavaArgument> args) const {
    std::string what = (className_.empty() ? std::string("null") : className_) + "." +
                       jni::describeCall(method, args);
    JNIEnv* e = jni::env();
    if (e == nullptr) {
        logBridge("no Java VM for " + what);
        return {};
    }
    // The class can be known while the object is null, as after a constructor that threw. Only
    // instance calls are refused then; static ones go on.
    if (!isStatic && object_ == nullptr) {
        logBridge(what + " called without an object");
        return {};
    }
    if (class_ == nullptr) {
        logBridge(what + " on a class that was not found");
        return {};
    }
    auto cls = JavaHandleAccess::javaClass(*this);
    std::string problem;
    jmethodID id = jni::findMethod(e, cls, method, isStatic, returns, args, problem);
    if (id == nullptr) {
        logBridge(className_ + ": " + problem);
        return {};
    }
    CallArguments values(e, args);
    const jvalue* v = values.values();
    // Null for a static call on a class handle, where the calls below use `cls` instead.
    jobject self = JavaHandleAccess::object(*this);
    Result result;
    switch (returns) {
        case JavaReturn::Void:
            isStatic ? e->CallStaticVoidMethodA(cls, id, v) : e->CallVoidMethodA(self, id, v);
            break;
        case JavaReturn::Int:
            result = static_cast<int>(isStatic ? e->CallStaticIntMethodA(cls, id, v)
                                               : e->CallIntMethodA(self, id, v));
            break;
        case JavaReturn::Bool:
            result = (isStatic ? e->CallStaticBooleanMethodA(cls, id, v)
                               : e->CallBooleanMethodA(self, id, v)) == JNI_TRUE;
            break;
        case JavaReturn::String:
        case JavaReturn::Object: {
            jni::LocalRef<jobject> out(e, isStatic ? e->CallStaticObjectMethodA(cls, id, v)
                                                   : e->CallObjectMethodA(self, id, v));
            // toUtf8 and wrap work through JNI themselves, which must wait until a pending
            // exception is cleared. Leaving the switch hands it to takeException below.
            if (e->ExceptionCheck())
                break;
            if (returns == JavaReturn::String)
                result = jni::toUtf8(e, static_cast<jstring>(out.get()));
            else
                result = JavaHandleAccess::wrap(e, out.get());
            break;
        }
    }
    // A primitive call that threw still returned some value, so `result` may hold a meaningless
    // number here. The empty return drops it, and unwrap then supplies 0, false, "" or a null
    // object.
    if (auto thrown = jni::takeException(e)) {
        logBridge(what + " threw " + *thrown);
        return {};
    }
    return result;
}

JavaHandle::Result JavaHandle::readStatic(std::string_view field, JavaReturn type) const {
    std::string what =
        (className_.empty() ? std::string("null") : className_) + "." + std::string(field);
    JNIEnv* e = jni::env();
    if (e == nullptr) {
        logBridge("no Java VM for " + what);
        return {};
    }
    if (class_ == nullptr || type == JavaReturn::Void) {
        logBridge(what + " on a class that was not found");
        return {};
    }
    auto cls = JavaHandleAccess::javaClass(*this);
    std::string problem;
    // The lookup compares the field's declared type with `type`, which is what makes the getter
    // chosen below and the jstring cast valid.
    jfieldID id = jni::findStaticField(e, cls, field, type, problem);
    if (id == nullptr) {
        logBridge(className_ + ": " + problem);
        return {};
    }
    Result result;
    switch (type) {
        case JavaReturn::Int:
            result = static_cast<int>(e->GetStaticIntField(cls, id));
            break;
        case JavaReturn::Bool:
            result = e->GetStaticBooleanField(cls, id) == JNI_TRUE;
            break;
        case JavaReturn::String:
        case JavaReturn::Object: {
            jni::LocalRef<jobject> value(e, e->GetStaticObjectField(cls, id));
            if (e->ExceptionCheck())
                break;
            if (type == JavaReturn::String)
                result = jni::toUtf8(e, static_cast<jstring>(value.get()));
            else
                result = JavaHandleAccess::wrap(e, value.get());
            break;
        }
        case JavaReturn::Void:
            break;
    }
    if (auto thrown = jni::takeException(e)) {
        logBridge("reading " + what + " threw " + *thrown);
        return {};
    }
    return result;
}

}  // namespace platform
