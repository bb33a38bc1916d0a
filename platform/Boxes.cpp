/*
 * Shows message boxes and file dialogs through installed OperatorDialogs, or answers them from a
 * script when scripted mode is on. The script is a comma-separated list read once, lazily, from
 * BRTV_ANSWERS; QueueAnswers adds to it and turns scripted mode on, and ResetAnswers makes the
 * next use read the environment again. Each message box answer, and each scripted file dialog
 * answer, is appended to the file named by BRTV_BOX_LOG. FromBytes and ToBytes convert between
 * byte strings and QString.
 */
#include "Boxes.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// Shared by all callers; Load and any use of answers happen with mutex held.
struct Script {
    std::mutex mutex;
    bool loaded = false;
    bool active = false;
    std::deque<std::string> answers;

    void Load()
    {
        // Loaded only once; ResetAnswers clears loaded to force a re-read.
        if (loaded)
            return;
        loaded = true;
        const char *env = std::getenv("BRTV_ANSWERS");
        if (!env)
            return;
        // A set variable turns scripted mode on even when it holds no answers.
        active = true;
        std::string s = env, item;
        // "Yes,,No" gives "Yes", "" and "No"; a trailing comma adds no empty item.
        for (char c : s) {
            if (c == ',') {
                answers.push_back(item);
                item.clear();
            } else {
                item += c;
            }
        }
        if (!item.empty())
            answers.push_back(item);
    }
};

Script &S()
{
    static Script s;
    return s;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

const char *AnswerName(Answer a)
{
    switch (a) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    }
    // A value outside the listed ones is named "OK".
    return "OK";
}

bool Allowed(Answer a, Buttons b)
{
    switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    // A Yes/No/Cancel box accepts every answer but OK.
    case Buttons::YesNoCancel: return a != Answer::Ok;
    }
    return false;
}

OperatorDialogs *Installed = nullptr;

} // namespace

bool AnswerIs(const std::string &answer, const char *name)
{
    // Case is ignored, so "yes" matches "Yes".
    return QString::fromStdString(answer).compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0;
}

void LogBox(const std::string &caption, const std::string &text, const char *answer)
{
    const char *path = std::getenv("BRTV_BOX_LOG");
    if (!path || !*path)
        return;
    if (std::FILE *f = std::fopen(path, "ab")) {
        // One line per box, as caption|text|answer, appended.
        std::fprintf(f, "%s|%s|%s\n", caption.c_str(), text.c_str(), answer);
        std::fclose(f);
    }
}

Answer DefaultAnswer(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return Answer::Ok;
    // A two-choice box defaults to its refusing answer: Cancel, or No for every Yes/No kind.
    case Buttons::OkCancel: return Answer::Cancel;
    default: return Answer::No;
    }
}

void SetOperatorDialogs(OperatorDialogs *dialogs)
{
    Installed = dialogs;
}

bool ScriptedMode()
{
    Script &s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.Load();
    return s.active;
}

std::optional<std::string> NextScriptedAnswer()
{
    Script &s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.Load();
    if (!s.active || s.answers.empty())
        return std::nullopt;
    // Spaces and tabs around an answer are trimmed when it is taken.
    std::string a = Trim(s.answers.front());
    s.answers.pop_front();
    return a;
}

void QueueAnswers(const std::vector<std::string> &answers)
{
    Script &s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.Load();
    // Queuing turns scripted mode on even when the environment variable is unset.
    s.active = true;
    for (const auto &a : answers)
        s.answers.push_back(a);
}

void ResetAnswers()
{
    Script &s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loaded = false;
    s.active = false;
    s.answers.clear();
}

QString FromBytes(const std::string &bytes)
{
    // Windows-1252 for 0x80..0x9F where it defines the byte, Latin-1 elsewhere.
    static const char16_t cp1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(static_cast<int>(bytes.size()));
    for (unsigned char c : bytes)
        out.append(c >= 0x80 && c < 0xA0 ? QChar(cp1252[c - 0x80]) : QChar(c));
    return out;
}

std::string ToBytes(const QString &text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        // Code points below 0x100 are kept as their byte, including 0x80-0x9F.
        if (u < 0x100) {
            out += static_cast<char>(u);
            continue;
        }
        char mapped = '?';
        // Other characters are looked up by decoding each byte 0x80-0x9F; no match gives '?'.
        for (int i = 0x80; i < 0xA0; ++i)
            if (FromBytes(std::string(1, static_cast<char>(i))).at(0).unicode() == u)
                mapped = static_cast<char>(i);
        out += mapped;
    }
    return out;
}

QString DisplayText(const std::string &bytes)
{
    QString t = FromBytes(bytes);
    // CRLF line breaks become LF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

Answer MessageBox(const std::string &caption, const std::string &text, Buttons buttons)
{
    if (ScriptedMode()) {
        Answer answer = DefaultAnswer(buttons);
        // An OK-only box has one possible answer: it takes the next answer only when that
        // is "OK", so that scripts need not know of every notice shown on the way.
        if (buttons == Buttons::Ok) {
            Script &s = S();
            std::lock_guard<std::mutex> lock(s.mutex);
            // Only a leading "OK" is consumed; any other answer stays for the next box.
            if (!s.answers.empty() && AnswerIs(Trim(s.answers.front()), "OK"))
                s.answers.pop_front();
        } else if (auto next = NextScriptedAnswer()) {
            if (AnswerIs(*next, "Yes")) answer = Answer::Yes;
            else if (AnswerIs(*next, "No")) answer = Answer::No;
            else if (AnswerIs(*next, "OK")) answer = Answer::Ok;
            else if (AnswerIs(*next, "Cancel")) answer = Answer::Cancel;
            // An answer the buttons cannot give falls back to the default: "Yes" to an OK/Cancel
            // box gives Cancel; an unknown word keeps the default.
            if (!Allowed(answer, buttons))
                answer = DefaultAnswer(buttons);
        }
        LogBox(caption, text, AnswerName(answer));
        return answer;
    }
    Answer answer = DefaultAnswer(buttons);
    if (Installed)
        answer = Installed->Box(caption, text, buttons);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    LogBox(caption, text, AnswerName(answer));
    return answer;
}

std::optional<std::string> NextScriptedPath(const std::string &title)
{
    auto next = NextScriptedAnswer();
    std::string shown = next ? *next : "Cancel";
    LogBox(title, "(file dialog)", shown.c_str());
    // No answer, "Cancel" or an empty answer cancels the dialog.
    if (!next || AnswerIs(*next, "Cancel") || next->empty())
        return std::nullopt;
    return next;
}

std::optional<std::string> OpenFileDialog(const std::string &title, const std::string &filter,
                                          const std::string &folder, int *filterIndex)
{
    // Without installed dialogs the script is used even when scripted mode is off; no answer is
    // then queued, so the dialog cancels.
    if (ScriptedMode() || !Installed) {
        auto path = NextScriptedPath(title);
        if (path && filterIndex) {
            // The first filter whose pattern matches the answer, as the dialog would pick.
            *filterIndex = 1;
            const QString name = QFileInfo(FromBytes(*path)).fileName();
            const QStringList parts = FromBytes(filter).split(QLatin1Char('|'));
            // For filter "Text|*.txt|All|*.*", "a.txt" gives 1 and "a.bin" matches "*.*" for 2;
            // with no match the index stays 1.
            for (int i = 1; i < parts.size(); i += 2)
                if (QDir::match(parts[i], name)) {
                    *filterIndex = i / 2 + 1;
                    break;
                }
        }
        return path;
    }
    return Installed->OpenFile(title, filter, folder, filterIndex);
}

std::optional<std::string> SaveFileDialog(const std::string &title, const std::string &filter,
                                          const std::string &fileName)
{
    if (ScriptedMode() || !Installed)
        return NextScriptedPath(title);
    return Installed->SaveFile(title, filter, fileName);
}

} // namespace platform
