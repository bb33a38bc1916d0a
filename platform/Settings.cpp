/*
 * Keeps every setting of the process in one shared in-memory map, from normalised keys to
 * name-value text. The map is loaded from the INI file when first needed and written back whole
 * through an atomic replace. Each read and write locks the store's mutex; writes only mark it
 * dirty, and Flush, the destructor and WriteBinaryNow save it. A file that cannot be taken whole
 * is set aside as settings.ini.bad first; while that fails, or after HoldFile, the file is never
 * written over.
 */
#include "Settings.h"
#include "Files.h"
#include "SettingsText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {
// The settings file holds a few hundred short values.
constexpr std::uint64_t SettingsFileLimit = 4u << 20;
} // namespace

std::string SettingsFolder()
{
    std::string base;
    // An empty variable counts as unset, and with neither variable set the folder is relative to
    // the working directory.
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char *h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = ".";
    return base + "/Brantoval";
}

std::string SettingsFilePath()
{
    return SettingsFolder() + "/settings.ini";
}

// The file's text is read and written by SettingsText. Every Settings object of the
// process shares one store, loaded from the file when the first object is made after the
// file changed name (a new XDG_CONFIG_HOME in tests).
struct Settings::Impl {
    std::mutex mutex;
    std::string path;
    SettingsKeys keys;
    bool dirty = false;

    // The file could not be taken whole; it is kept as "settings.ini.bad".
    bool damaged = false;
    // A damaged file that could not be kept is never written over.
    bool keepFailed = false;
    // HoldFile: the file stays as it is.
    bool held = false;

    // Reloads only when the settings path differs from the one last loaded, so a changed
    // XDG_CONFIG_HOME starts from a fresh state with every flag reset, while the same path keeps
    // unsaved edits.
    void LoadIfNeeded()
    {
        std::string p = SettingsFilePath();
        if (p == path)
            return;
        path = p;
        keys.clear();
        dirty = false;
        damaged = false;
        keepFailed = false;
        held = false;
        std::string text;
        const ReadStatus status = ReadFileBounded(path, SettingsFileLimit, text);
        // A missing file whose path does not exist at all means there is no file yet, so the
        // defaults stand and the store stays clean.
        if (status == ReadStatus::Missing && !PathExists(path))
            return;
        if (status == ReadStatus::NotRegular || status == ReadStatus::TooLarge || status == ReadStatus::Missing) {
            // A pipe, a folder, a device, a link that leads nowhere or a file far larger
            // than settings ever are: moved aside untouched, so that nothing waits on it
            // and the next write makes a new file; the defaults are used meanwhile.
            damaged = true;
            keepFailed = ::rename(path.c_str(), (path + ".bad").c_str()) != 0;
            return;
        }
        const bool read = status == ReadStatus::Ok;
        bool whole = false;
        // What the parser could read is kept in the map even when the text was not taken whole, so
        // the good values of a damaged file are still used.
        keys = ParseSettingsText(text, whole);
        if (read && whole)
            return;
        // Every byte of what could not be read is kept beside before anything is written.
        damaged = true;
        // When the read ended with a status other than Ok and those handled above, keepFailed is
        // set without making a copy, so that file is never written over.
        keepFailed = !read || !WriteFileAtomically(path + ".bad", [&](const std::string &temp) {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
            out.flush();
            return out.good();
        });
    }

    bool Save()
    {
        // When nothing has changed since the last save, the file is not touched and the call
        // counts as success.
        if (!dirty)
            return true;
        // dirty stays set, so every later Flush refuses in the same way for the rest of this path.
        if (keepFailed || held) {
            NoteWriteError("the settings file is left as it is");
            return false;
        }
        std::string folder = SettingsFolder();
        // Creates each folder on the way down, for example /a and then /a/b for /a/b. Results are
        // not checked, since a folder that already exists also fails, and a folder that cannot be
        // made shows up as the write failing.
        for (std::size_t i = 1; i <= folder.size(); ++i)
            if (i == folder.size() || folder[i] == '/')
                ::mkdir(folder.substr(0, i).c_str(), 0755);
        bool ok = WriteFileAtomically(path, [&](const std::string &temp) {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << FormatSettingsText(keys);
            out.flush();
            return out.good();
        });
        if (ok)
            dirty = false;
        return ok;
    }
};

namespace {
Settings::Impl &Store()
{
    // One store for the whole process, made on first use; every Settings object points at it and
    // none owns it.
    static Settings::Impl store;
    return store;
}

} // namespace

Settings::Settings() : impl_(&Store())
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Each new object rechecks the path, so tests that switch the configuration folder see that
    // folder's file.
    impl_->LoadIfNeeded();
}

Settings::~Settings()
{
    Flush();
}

std::string Settings::NormaliseKey(const std::string &key)
{
    std::string out;
    for (char c : key) {
        char d = c == '\\' ? '/' : c;
        if (d == '/' && (out.empty() || out.back() == '/'))
            continue;
        out += d;
    }
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

bool Settings::KeyExists(const std::string &key) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::string k = NormaliseKey(key);
    if (impl_->keys.count(k))
        return true;
    // A parent of an existing key exists too.
    auto it = impl_->keys.lower_bound(k + "/");
    return it != impl_->keys.end() && it->first.compare(0, k.size() + 1, k + "/") == 0;
}

bool Settings::ValueExists(const std::string &key, const std::string &name) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->keys.find(NormaliseKey(key));
    return it != impl_->keys.end() && it->second.count(name);
}

void Settings::CreateKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::string k = NormaliseKey(key);
    if (!impl_->keys.count(k)) {
        // operator[] inserts an empty value map, which is what makes a key exist while holding no
        // values.
        impl_->keys[k];
        impl_->dirty = true;
    }
}

std::int32_t Settings::ReadInteger(const std::string &key, const std::string &name) const
{
    std::string s = ReadString(key, name);
    char *end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Only a full decimal string counts, so "", "12x" and "12 " all read as 0.
    return (end && *end == '\0' && !s.empty()) ? static_cast<std::int32_t>(v) : 0;
}

std::string Settings::ReadString(const std::string &key, const std::string &name) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->keys.find(NormaliseKey(key));
    if (it == impl_->keys.end())
        return {};
    auto v = it->second.find(name);
    return v == it->second.end() ? std::string() : UnescapeSettingsValue(v->second);
}

std::vector<std::uint8_t> Settings::ReadBinary(const std::string &key, const std::string &name) const
{
    std::string s = ReadString(key, name);
    std::vector<std::uint8_t> out;
    if (s.compare(0, 4, "hex:") != 0)
        return out;
    // Reads two hex digits at a time and drops an odd trailing digit, so "hex:1F0" gives the
    // single byte 0x1F.
    for (std::size_t i = 4; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::optional<std::int32_t> Settings::ReadIntegerValue(const std::string &key, const std::string &name) const
{
    if (!ValueExists(key, name))
        return std::nullopt;
    std::string s = ReadString(key, name);
    char *end = nullptr;
    errno = 0;
    // The wider parse plus the errno and bounds checks turn out-of-range text into nothing:
    // "2147483648" gives nothing, as do "" and "7a".
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || !end || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<std::vector<std::uint8_t>> Settings::ReadBinaryValue(const std::string &key, const std::string &name) const
{
    if (!ValueExists(key, name))
        return std::nullopt;
    return DecodeBinaryValue(ReadString(key, name));
}

void Settings::HoldFile()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->held = true;
}

bool Settings::FileReadWhole() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return !impl_->damaged;
}

void Settings::WriteInteger(const std::string &key, const std::string &name, std::int32_t value)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->keys[NormaliseKey(key)][name] = std::to_string(value);
    impl_->dirty = true;
}

void Settings::WriteString(const std::string &key, const std::string &name, const std::string &value)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->keys[NormaliseKey(key)][name] = EscapeSettingsValue(value);
    impl_->dirty = true;
}

namespace {
std::string BinaryText(const std::vector<std::uint8_t> &value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "hex:";
    for (std::uint8_t b : value) {
        // Upper-case hex, high nibble first: the bytes {0x1F, 0xA0} become "hex:1FA0".
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}
} // namespace

void Settings::WriteBinary(const std::string &key, const std::string &name, const std::vector<std::uint8_t> &value)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->keys[NormaliseKey(key)][name] = BinaryText(value);
    impl_->dirty = true;
}

bool Settings::WriteBinaryNow(const std::string &key, const std::string &name, const std::vector<std::uint8_t> &value)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const std::string k = NormaliseKey(key);
    // The key's prior presence, the old value and the dirty flag are captured so that a failed
    // save can undo exactly this write.
    const bool keyWas = impl_->keys.count(k) != 0;
    auto &values = impl_->keys[k];
    std::optional<std::string> old;
    if (auto it = values.find(name); it != values.end())
        old = it->second;
    const bool dirtyWas = impl_->dirty;
    values[name] = BinaryText(value);
    impl_->dirty = true;
    if (impl_->Save())
        return true;
    // On failure the old value returns, a value that was missing is removed, and a key this call
    // created is removed again. dirty goes back to what it was, so unrelated pending edits stay
    // pending.
    if (old)
        values[name] = *old;
    else
        values.erase(name);
    if (!keyWas && values.empty())
        impl_->keys.erase(k);
    impl_->dirty = dirtyWas;
    return false;
}

bool Settings::WritesHeld() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->keepFailed || impl_->held;
}

bool Settings::Flush()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->Save();
}

} // namespace platform
