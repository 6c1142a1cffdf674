/*
 * Moves text, exceptions, references and class names between C++ and the JVM. Strings cross as
 * UTF-16 units, one code point at a time, because JNI's own UTF-8 calls use a modified encoding
 * that differs for NUL and for code points above U+FFFF. takeException gets its text through
 * toUtf8, and on Android findClass passes its name through newString, so both follow the same
 * replacement rule. The string functions clear the exceptions they cause, while findClass leaves
 * one from a failed lookup for its caller.
 */
#include "platform/device/JniSupport.h"

#include <string>
#include <vector>

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

namespace platform::jni {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[pos], moving pos past it.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
    // comparisons below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos++);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        // E2 82 AC starts with code 2, becomes 0x82 after the second byte and 0x20AC after the
        // third.
        extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
        return Replacement;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so it starts the next sequence: C3 41 gives U+FFFD
        // and then 'A'.
        if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80)
            return Replacement;
        code = (code << 6) | (byte(pos++) & 0x3F);
    }
    // least rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    // Surrogate values are refused too, since they mean something only in UTF-16 pairs.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return Replacement;
    return code;
}

// Expects a valid code point and checks nothing; toUtf8 swaps lone surrogates for Replacement
// before calling.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string withSeparator(std::string_view className, char from, char to) {
    std::string name(className);
    for (char& c : name)
        if (c == from)
            c = to;
    return name;
}

}  // namespace

GlobalRef::~GlobalRef() {
    // The last owner may let go on a different thread from the one that made the reference, so the
    // environment is asked for here and not stored.
    if (JNIEnv* e = env())
        e->DeleteGlobalRef(ref);
}

std::shared_ptr<GlobalRef> makeGlobal(JNIEnv* e, jobject local) {
    if (local == nullptr)
        return nullptr;
    return std::make_shared<GlobalRef>(e->NewGlobalRef(local));
}

std::optional<std::string> takeException(JNIEnv* e) {
    if (!e->ExceptionCheck())
        return std::nullopt;
    LocalRef<jthrowable> thrown(e, e->ExceptionOccurred());
    // Must come before the calls below, because JNI allows few functions while an exception is
    // pending. The local reference taken first keeps the throwable reachable.
    e->ExceptionClear();
    LocalRef<jclass> throwable(e, e->GetObjectClass(thrown.get()));
    jmethodID describe = e->GetMethodID(throwable.get(), "toString", "()Ljava/lang/String;");
    if (describe == nullptr) {
        e->ExceptionClear();
        return "a Java exception";
    }
    LocalRef<jstring> text(e, static_cast<jstring>(e->CallObjectMethod(thrown.get(), describe)));
    // toString() is Java code and can throw as well; that second exception is dropped so that none
    // is pending on return.
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return "a Java exception";
    }
    return toUtf8(e, text.get());
}

LocalRef<jstring> newString(JNIEnv* e, std::string_view utf8) {
    std::vector<jchar> units;
    // Enough for any input: each unit uses up at least one byte, and a four-byte sequence makes
    // only two units.
    units.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code = decodeUtf8(utf8, pos);
        if (code >= 0x10000) {
            // Splits the 20 bits left after the subtraction: U+1F600 leaves 0xF600, which gives
            // the pair D83D DE00.
            code -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (code >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(code));
        }
    }
    LocalRef<jstring> text(e, e->NewString(units.data(), static_cast<jsize>(units.size())));
    if (!text)
        e->ExceptionClear();  // out of memory: the argument goes as null
    return text;
}

// A null string and a failed copy both come back empty, so a caller cannot tell them from an empty
// Java string.
std::string toUtf8(JNIEnv* e, jstring text) {
    if (text == nullptr)
        return {};
    jsize length = e->GetStringLength(text);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    e->GetStringRegion(text, 0, length, units.data());
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return {};
    }
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a pair and steps i over its second half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = Replacement;
        }
        appendUtf8(out, code);
    }
    return out;
}

LocalRef<jclass> findClass(JNIEnv* e, std::string_view className) {
#ifdef __ANDROID__
    // A thread's FindClass only sees the system's classes unless Java called
    // into it; the activity's class loader sees the app's packaged plugins.
    LocalRef<jobject> activity(e, static_cast<jobject>(SDL_AndroidGetActivity()));
    if (!activity)
        return {};
    LocalRef<jclass> activityClass(e, e->GetObjectClass(activity.get()));
    jmethodID getLoader =
        e->GetMethodID(activityClass.get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (getLoader == nullptr)
        return {};
    LocalRef<jobject> loader(e, e->CallObjectMethod(activity.get(), getLoader));
    if (!loader)
        return {};
    LocalRef<jclass> loaderClass(e, e->GetObjectClass(loader.get()));
    jmethodID loadClass =
        e->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (loadClass == nullptr)
        return {};
    // loadClass wants dots between packages and FindClass wants slashes, so each branch converts
    // whichever form the caller used.
    auto name = newString(e, withSeparator(className, '/', '.'));
    return {e, static_cast<jclass>(e->CallObjectMethod(loader.get(), loadClass, name.get()))};
#else
    return {e, e->FindClass(withSeparator(className, '.', '/').c_str())};
#endif
}

}  // namespace platform::jni
