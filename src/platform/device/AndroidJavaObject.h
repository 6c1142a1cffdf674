#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

namespace jni {
struct GlobalRef;  // a JNI global reference, released with its last holder
}

class AndroidJavaObject;

// What a bridge call can pass: a string, an int, a bool or a Java object
// (a null AndroidJavaObject passes Java's null).
using JavaArgument = std::variant<std::string, int, bool, AndroidJavaObject>;

// What a bridge call can give back.
enum class JavaReturn { Void, Object, String, Int, Bool };

// What AndroidJavaClass and AndroidJavaObject share: a Java class, its static
// methods and static fields. Methods and constructors are found by name and by
// the arguments given, the way Java's overload rules accept them (an object
// matches a parameter of any of its supertypes, a string one of String's).
// Failures (no VM, no such class, method or field, a Java exception) write one
// line to the log and give an empty result: a null object, "", 0 or false.
class JavaHandle {
  public:
    // The fully qualified Java class name, with dots.
    const std::string& className() const { return className_; }

    // R is void, AndroidJavaObject, std::string, int or bool.
    template <class R = void, class... Args>
    R callStatic(std::string_view method, Args&&... args) const;
    template <class R>
    R getStatic(std::string_view field) const;

  protected:
    using Result = std::variant<std::monostate, AndroidJavaObject, std::string, int, bool>;

    Result invoke(std::string_view method, bool isStatic, JavaReturn returns,
                  std::vector<JavaArgument> args) const;
    Result readStatic(std::string_view field, JavaReturn type) const;

    template <class R>
    static constexpr JavaReturn returnKind();
    template <class R>
    static R unwrap(Result result);
    template <class A>
    static JavaArgument argument(A&& value);

    std::shared_ptr<jni::GlobalRef> class_;   // null when the class was not found
    std::shared_ptr<jni::GlobalRef> object_;  // null for class handles and Java's null
    std::string className_;

    friend struct JavaHandleAccess;
};

// A Java object reached through JNI.
class AndroidJavaObject : public JavaHandle {
  public:
    AndroidJavaObject() = default;  // Java's null

    // new className(args...); className is fully qualified, with dots or slashes.
    template <class... Args>
    explicit AndroidJavaObject(std::string_view className, Args&&... args);

    bool isNull() const { return object_ == nullptr; }

    template <class R = void, class... Args>
    R call(std::string_view method, Args&&... args) const;

  private:
    void construct(std::string_view className, std::vector<JavaArgument> args);
};

template <class A>
JavaArgument JavaHandle::argument(A&& value) {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, bool>)
        return JavaArgument(std::in_place_type<bool>, value);
    else if constexpr (std::is_same_v<T, int>)
        return JavaArgument(std::in_place_type<int>, value);
    else if constexpr (std::is_same_v<T, AndroidJavaObject>)
        return JavaArgument(std::in_place_type<AndroidJavaObject>, value);
    else if constexpr (std::is_convertible_v<A, std::string_view>)
        return JavaArgument(std::in_place_type<std::string>, std::string(std::string_view(value)));
    else
        static_assert(sizeof(T) == 0, "bridge arguments are strings, ints, bools or Java objects");
}

template <class R>
constexpr JavaReturn JavaHandle::returnKind() {
    if constexpr (std::is_void_v<R>)
        return JavaReturn::Void;
    else if constexpr (std::is_same_v<R, AndroidJavaObject>)
        return JavaReturn::Object;
    else if constexpr (std::is_same_v<R, std::string>)
        return JavaReturn::String;
    else if constexpr (std::is_same_v<R, int>)
        return JavaReturn::Int;
    else if constexpr (std::is_same_v<R, bool>)
        return JavaReturn::Bool;
    else
        static_assert(sizeof(R) == 0, "bridge results are void, objects, strings, ints or bools");
}

template <class R>
R JavaHandle::unwrap(Result result) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        if (auto* value = std::get_if<R>(&result))
            return std::move(*value);
        return R{};
    }
}

template <class R, class... Args>
R JavaHandle::callStatic(std::string_view method, Args&&... args) const {
    return unwrap<R>(
        invoke(method, true, returnKind<R>(), {argument(std::forward<Args>(args))...}));
}

template <class R>
R JavaHandle::getStatic(std::string_view field) const {
    return unwrap<R>(readStatic(field, returnKind<R>()));
}

template <class... Args>
AndroidJavaObject::AndroidJavaObject(std::string_view className, Args&&... args) {
    construct(className, {argument(std::forward<Args>(args))...});
}

template <class R, class... Args>
R AndroidJavaObject::call(std::string_view method, Args&&... args) const {
    return unwrap<R>(
        invoke(method, false, returnKind<R>(), {argument(std::forward<Args>(args))...}));
}

}  // namespace platform
