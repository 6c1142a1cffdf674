#include "platform/device/JavaMembers.h"

#include <memory>

#include "platform/core/Log.h"

namespace platform {

// The result is borrowed: it stays valid only while some handle still shares the global reference.
jobject JavaHandleAccess::object(const JavaHandle& handle) {
    return handle.object_ ? handle.object_->ref : nullptr;
}

jclass JavaHandleAccess::javaClass(const JavaHandle& handle) {
    return handle.class_ ? static_cast<jclass>(handle.class_->ref) : nullptr;
}

AndroidJavaObject JavaHandleAccess::wrap(JNIEnv* e, jobject local) {
    AndroidJavaObject result;
    if (local == nullptr)
        return result;
    JavaHandle& handle = result;
    // The object's runtime class, not the declared return type of the call that produced it. Later
    // lookups on the handle therefore see the methods of the actual class.
    jni::LocalRef<jclass> cls(e, e->GetObjectClass(local));
    handle.object_ = jni::makeGlobal(e, local);
    setClass(handle, e, cls.get(), jni::classNameOf(e, cls.get()));
    return result;
}

void JavaHandleAccess::setClass(JavaHandle& handle, JNIEnv* e, jclass local, std::string name) {
    handle.class_ = jni::makeGlobal(e, local);
    // The name is empty when reflection could not supply it; the handle then keeps the name it
    // had, so log lines can still say which class was meant.
    if (!name.empty())
        handle.className_ = std::move(name);
}

namespace jni {
namespace {

constexpr jint StaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// JNI wants a check for a pending exception straight after every call that
// can throw, before any other call. Reflection goes through this, which
// checks each time and, once something threw, makes no further calls.
class Checked {
  public:
    explicit Checked(JNIEnv* e) : e_(e) {}

    bool failed() const { return failed_; }
    const std::string& problem() const { return problem_; }

    // T is an unchecked cast, so it must match what the Java method returns. After a failure the
    // result is an empty reference, which callers may pass on to further Checked calls because
    // those do nothing either.
    template <class T = jobject, class... Args>
    LocalRef<T> object(jobject target, jmethodID method, Args... args) {
        if (failed_)
            return {};
        LocalRef<T> result(e_, static_cast<T>(e_->CallObjectMethod(target, method, args...)));
        check();
        return result;
    }
    jint integer(jobject target, jmethodID method) {
        // The 0 returned after a failure looks like a real value, so callers must ask failed()
        // before they trust a result.
        if (failed_)
            return 0;
        jint result = e_->CallIntMethod(target, method);
        check();
        return result;
    }
    bool boolean(jobject target, jmethodID method) {
        if (failed_)
            return false;
        jboolean result = e_->CallBooleanMethod(target, method);
        check();
        return result == JNI_TRUE;
    }
    template <class T = jobject>
    LocalRef<T> element(jobjectArray array, jsize index) {
        if (failed_)
            return {};
        LocalRef<T> result(e_, static_cast<T>(e_->GetObjectArrayElement(array, index)));
        check();
        return result;
    }
    std::string text(jstring value) {
        if (failed_)
            return {};
        std::string result = toUtf8(e_, value);
        check();
        return result;
    }
    LocalRef<jclass> findClass(const char* name) {
        if (failed_)
            return {};
        LocalRef<jclass> result(e_, e_->FindClass(name));
        check();
        return result;
    }
    jmethodID methodId(jclass cls, const char* name, const char* signature) {
        if (failed_)
            return nullptr;
        jmethodID result = e_->GetMethodID(cls, name, signature);
        check();
        return result;
    }

  private:
    // Takes the exception out of the VM, which makes JNI usable again, and keeps its text. The
    // flag is never reset, so the first problem is the one reported and a new lookup needs a new
    // Checked.
    void check() {
        if (auto thrown = takeException(e_)) {
            failed_ = true;
            problem_ = *thrown;
        }
    }

    JNIEnv* e_;
    bool failed_ = false;
    std::string problem_;
};

// java.lang.reflect, looked up once: the VM lives as long as the process.
struct Reflection {
    // The class and the three type objects are global references, because they are used long after
    // the native call that loaded them. Method ids are not references and need no such care; the
    // core classes they belong to are not unloaded.
    jclass stringClass = nullptr;
    jobject intType = nullptr;
    jobject boolType = nullptr;
    jobject voidType = nullptr;
    jmethodID getName = nullptr;  // Class.getName
    jmethodID isPrimitive = nullptr;
    jmethodID getMethods = nullptr;
    jmethodID getConstructors = nullptr;
    jmethodID getField = nullptr;
    jmethodID memberName = nullptr;  // Member.getName
    jmethodID memberModifiers = nullptr;
    jmethodID methodParameters = nullptr;
    jmethodID methodReturn = nullptr;
    jmethodID constructorParameters = nullptr;
    jmethodID fieldModifiers = nullptr;
    jmethodID fieldType = nullptr;
};

// int.class and friends, from Integer.TYPE and friends.
jobject primitiveType(JNIEnv* e, Checked& calls, const char* boxName) {
    // Fails in two ways: through `calls` when the class is missing, or with nullptr alone when the
    // field step fails, since that step clears its exception itself.
    auto box = calls.findClass(boxName);
    if (calls.failed())
        return nullptr;
    jfieldID type = e->GetStaticFieldID(box.get(), "TYPE", "Ljava/lang/Class;");
    if (type == nullptr) {
        e->ExceptionClear();
        return nullptr;
    }
    LocalRef<jobject> value(e, e->GetStaticObjectField(box.get(), type));
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return nullptr;
    }
    // A new global reference that the caller owns; `value` ends with this scope.
    return e->NewGlobalRef(value.get());
}

std::unique_ptr<Reflection> loadReflection(JNIEnv* e) {
    Checked calls(e);
    auto r = std::make_unique<Reflection>();
    r->intType = primitiveType(e, calls, "java/lang/Integer");
    r->boolType = primitiveType(e, calls, "java/lang/Boolean");
    r->voidType = primitiveType(e, calls, "java/lang/Void");
    auto string = calls.findClass("java/lang/String");
    auto classClass = calls.findClass("java/lang/Class");
    auto member = calls.findClass("java/lang/reflect/Member");
    auto method = calls.findClass("java/lang/reflect/Method");
    auto constructor = calls.findClass("java/lang/reflect/Constructor");
    auto field = calls.findClass("java/lang/reflect/Field");
    // The null checks are needed beside failed(), because primitiveType can return nullptr without
    // `calls` having noticed anything.
    if (calls.failed() || !r->intType || !r->boolType || !r->voidType)
        return nullptr;
    r->stringClass = static_cast<jclass>(e->NewGlobalRef(string.get()));
    r->getName = calls.methodId(classClass.get(), "getName", "()Ljava/lang/String;");
    r->isPrimitive = calls.methodId(classClass.get(), "isPrimitive", "()Z");
    r->getMethods = calls.methodId(classClass.get(), "getMethods", "()[Ljava/lang/reflect/Method;");
    r->getConstructors =
        calls.methodId(classClass.get(), "getConstructors", "()[Ljava/lang/reflect/Constructor;");
    r->getField = calls.methodId(classClass.get(), "getField",
                                 "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    r->memberName = calls.methodId(member.get(), "getName", "()Ljava/lang/String;");
    r->memberModifiers = calls.methodId(member.get(), "getModifiers", "()I");
    r->methodParameters = calls.methodId(method.get(), "getParameterTypes", "()[Ljava/lang/Class;");
    r->methodReturn = calls.methodId(method.get(), "getReturnType", "()Ljava/lang/Class;");
    r->constructorParameters =
        calls.methodId(constructor.get(), "getParameterTypes", "()[Ljava/lang/Class;");
    r->fieldModifiers = calls.methodId(field.get(), "getModifiers", "()I");
    r->fieldType = calls.methodId(field.get(), "getType", "()Ljava/lang/Class;");
    if (calls.failed())
        return nullptr;
    return r;
}

const Reflection* reflection(JNIEnv* e) {
    // Initialised by the first caller only. A failed load is remembered as null too, so it is not
    // tried again and later lookups report reflection as unavailable.
    static const std::unique_ptr<Reflection> loaded = loadReflection(e);
    return loaded.get();
}

// How well `type` takes `arg`: -1 not at all, 1 through a supertype, 2 exactly.
int fit(JNIEnv* e, Checked& calls, const Reflection& r, jclass type, const JavaArgument& arg) {
    // Primitives match only themselves: an int is refused by long, Integer and Object parameters,
    // as nothing here widens or boxes it.
    if (std::holds_alternative<int>(arg))
        return e->IsSameObject(type, r.intType) ? 2 : -1;
    if (std::holds_alternative<bool>(arg))
        return e->IsSameObject(type, r.boolType) ? 2 : -1;
    if (std::holds_alternative<std::string>(arg)) {
        if (e->IsSameObject(type, r.stringClass))
            return 2;
        // Accepts supertypes of String such as Object or CharSequence, at the lower score.
        return e->IsAssignableFrom(r.stringClass, type) ? 1 : -1;
    }
    jobject object = JavaHandleAccess::object(std::get<AndroidJavaObject>(arg));
    // Java's null has no class to compare, so it suits any reference type equally and no
    // primitive. If the question itself throws, the 1 returned here does no harm, since the lookup
    // checks failed() before it uses a winner.
    if (object == nullptr)
        return calls.boolean(type, r.isPrimitive) ? -1 : 1;
    if (!e->IsInstanceOf(object, type))
        return -1;
    // IsInstanceOf accepted the type; comparing it with the object's own class separates an exact
    // match from a supertype or interface.
    LocalRef<jclass> own(e, e->GetObjectClass(object));
    return e->IsSameObject(own.get(), type) ? 2 : 1;
}

bool givesBack(JNIEnv* e, Checked& calls, const Reflection& r, jclass type, JavaReturn returns) {
    switch (returns) {
        case JavaReturn::Void:
            return e->IsSameObject(type, r.voidType);
        case JavaReturn::Int:
            return e->IsSameObject(type, r.intType);
        case JavaReturn::Bool:
            return e->IsSameObject(type, r.boolType);
        case JavaReturn::String:
            // Must be String exactly, because the result is later cast to jstring. A method
            // declared to return Object does not match, even if it returns a string.
            return e->IsSameObject(type, r.stringClass);
        case JavaReturn::Object:
            // Any reference type will do, String and arrays included. void.class counts as
            // primitive, so void methods are left out.
            return !calls.boolean(type, r.isPrimitive);
    }
    return false;
}

// The total fit of a parameter list, or -1 when some argument does not fit.
int fitAll(JNIEnv* e, Checked& calls, const Reflection& r, jobjectArray parameters,
           std::span<const JavaArgument> args) {
    // The counts must be equal, so a varargs method matches only when its array is passed as a
    // single object. Two empty lists give a total of 0, which still beats the -1 of no match.
    if (parameters == nullptr || e->GetArrayLength(parameters) != static_cast<jsize>(args.size()))
        return -1;
    int total = 0;
    for (jsize i = 0; i < static_cast<jsize>(args.size()); ++i) {
        auto type = calls.element<jclass>(parameters, i);
        if (calls.failed())
            return -1;
        int score = fit(e, calls, r, type.get(), args[static_cast<std::size_t>(i)]);
        if (score < 0)
            return -1;
        // For ("a", object) with an object of a subclass, (String, Object) scores 2 + 1 = 3 and
        // (Object, Object) scores 1 + 1 = 2, so the closer overload wins.
        total += score;
    }
    return total;
}

// The reflection calls, or null with the problem.
const Reflection* reflectionOr(JNIEnv* e, std::string& problem) {
    const Reflection* r = reflection(e);
    if (r == nullptr)
        problem = "Java reflection is unavailable";
    return r;
}

// The member of `members` whose parameters (read with `parametersOf`) the
// arguments fit best, among those `eligible` keeps; of equal fits the first
// wins. Null when a call threw (the problem says what) or when nothing fits
// (the problem is `none()`).
template <class Eligible, class None>
jmethodID bestFitOf(JNIEnv* e, Checked& calls, const Reflection& r, jobjectArray members,
                    jmethodID parametersOf, std::span<const JavaArgument> args, Eligible eligible,
                    None none, std::string& problem) {
    LocalRef<jobject> best;
    int bestFit = -1;
    for (jsize i = 0, n = members ? e->GetArrayLength(members) : 0; i < n; ++i) {
        auto member = calls.element(members, i);
        if (!eligible(member.get()))
            continue;
        auto parameters = calls.object<jobjectArray>(member.get(), parametersOf);
        int score = calls.failed() ? -1 : fitAll(e, calls, r, parameters.get(), args);
        if (score > bestFit) {
            bestFit = score;
            best = std::move(member);
        }
    }
    if (calls.failed()) {
        problem = calls.problem();
        return nullptr;
    }
    if (!best) {
        problem = none();
        return nullptr;
    }
    return e->FromReflectedMethod(best.get());
}

const char* returnName(JavaReturn returns) {
    switch (returns) {
        case JavaReturn::Void:
            return "void";
        case JavaReturn::Object:
            return "an object";
        case JavaReturn::String:
            return "String";
        case JavaReturn::Int:
            return "int";
        case JavaReturn::Bool:
            return "boolean";
    }
    return "?";
}

}  // namespace

void logBridge(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    logLine(LogLevel::info, "device", "Android bridge: " + text);
}

// Gives an empty string when reflection is unavailable, `cls` is null or Java throws; setClass
// relies on that to keep the old name.
std::string classNameOf(JNIEnv* e, jclass cls) {
    const Reflection* r = reflection(e);
    if (r == nullptr || cls == nullptr)
        return {};
    Checked calls(e);
    auto name = calls.object<jstring>(cls, r->getName);
    return calls.text(name.get());
}

// Shows types and not values, so a string argument's content stays out of the log: ("a", 3) to
// "show" gives "show(String,int)".
std::string describeCall(std::string_view name, std::span<const JavaArgument> args) {
    std::string text(name);
    text += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            text += ',';
        if (std::holds_alternative<std::string>(args[i]))
            text += "String";
        else if (std::holds_alternative<int>(args[i]))
            text += "int";
        else if (std::holds_alternative<bool>(args[i]))
            text += "boolean";
        else if (auto& object = std::get<AndroidJavaObject>(args[i]); object.isNull())
            text += "null";
        else
            text += object.className();
    }
    text += ')';
    return text;
}

jmethodID findMethod(JNIEnv* e, jclass cls, std::string_view name, bool isStatic,
                     JavaReturn returns, std::span<const JavaArgument> args, std::string& problem) {
    const Reflection* r = reflectionOr(e, problem);
    if (r == nullptr)
        return nullptr;
    Checked calls(e);
    auto methods = calls.object<jobjectArray>(cls, r->getMethods);
    auto named = [&](jobject method) {
        auto methodName = calls.object<jstring>(method, r->memberName);
        if (calls.text(methodName.get()) != name)
            return false;
        bool methodIsStatic = (calls.integer(method, r->memberModifiers) & StaticModifier) != 0;
        if (methodIsStatic != isStatic)
            return false;
        auto returnType = calls.object<jclass>(method, r->methodReturn);
        return !calls.failed() && givesBack(e, calls, *r, returnType.get(), returns);
    };
    auto none = [&] {
        return std::string("no ") + (isStatic ? "static " : "") + "method " +
               describeCall(name, args) + " returning " + returnName(returns);
    };
    return bestFitOf(e, calls, *r, methods.get(), r->methodParameters, args, named, none, problem);
}

jmethodID findConstructor(JNIEnv* e, jclass cls, std::span<const JavaArgument> args,
                          std::string& problem) {
    const Reflection* r = reflectionOr(e, problem);
    if (r == nullptr)
        return nullptr;
    Checked calls(e);
    auto constructors = calls.object<jobjectArray>(cls, r->getConstructors);
    auto any = [](jobject) { return true; };
    auto none = [&] { return "no public constructor " + describeCall("", args); };
    return bestFitOf(e, calls, *r, constructors.get(), r->constructorParameters, args, any, none,
                     problem);
}

jfieldID findStaticField(JNIEnv* e, jclass cls, std::string_view name, JavaReturn type,
                         std::string& problem) {
    const Reflection* r = reflectionOr(e, problem);
    if (r == nullptr)
        return nullptr;
    Checked calls(e);
    auto fieldName = newString(e, name);
    auto field = calls.object(cls, r->getField, fieldName.get());
    bool isStatic = (calls.integer(field.get(), r->fieldModifiers) & StaticModifier) != 0;
    auto fieldType = calls.object<jclass>(field.get(), r->fieldType);
    bool fits = !calls.failed() && givesBack(e, calls, *r, fieldType.get(), type);
    if (calls.failed()) {
        problem = calls.problem();
        return nullptr;
    }
    if (!isStatic || !fits) {
        problem = std::string("no static ") + returnName(type) + " field " + std::string(name);
        return nullptr;
    }
    return e->FromReflectedField(field.get());
}

}  // namespace jni
}  // namespace platform
