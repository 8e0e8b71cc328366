#pragma once
// The disc author's checks: everything about a disc's catalogue and its files that would make
// the browser show less than the author meant.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class Severity { Warning, Error };

// One kind of problem, by the short name its messages carry ("missing-preview"), as a
// compiler names its warnings: the name an author turns a warning off by, and a tool's rule id.
struct Rule
{
    std::string_view name;
    Severity severity;
    std::string_view summary; // one sentence for a tool's list of rules
};

// The rule of that name among every kind of problem disccheck and mkdisc report, or null.
const Rule* FindRule(std::string_view name);

struct Diagnostic
{
    std::string path; // relative to the disc root, "/" separators
    int line = 0;     // 0 when no line applies
    Severity severity = Severity::Warning;
    std::string message;
    std::string_view rule = {}; // a rule's name, as FindRule() finds it
};

// What is wrong with a picture file: an error when it does not decode at all, a warning when it
// decodes with damage that the browser shows as grey.
struct PictureProblem
{
    Severity severity = Severity::Error;
    std::string message;
};

// Returns what is wrong with the picture, given the file's bytes as the browser reads them, or
// nothing when it decodes whole.
using PictureCheck =
    std::function<std::optional<PictureProblem>(std::span<const std::uint8_t> file)>;

// A diagnostic of the named rule, with the rule's severity. Throws std::logic_error for a name
// that is no rule's.
Diagnostic MakeDiagnostic(std::string path, int line, std::string_view rule, std::string message);

// Loads the catalogue as the window does and checks it and the items' files. The collator's
// locale comes from the environment, as in the window.
std::vector<Diagnostic> CheckDisc(const std::filesystem::path& root, const PictureCheck& picture);

// The check the browser's own decoder makes of a picture: it reads the header, applies the
// window's size cap and decodes the whole picture at the smallest scale, telling what libjpeg
// said of any damage.
std::optional<PictureProblem> CheckPicture(std::span<const std::uint8_t> file);

// "DB/dbsoft.mob:12: error: message [rule]"
std::string FormatDiagnostic(const Diagnostic& d);

// "1 error", "2 warnings"
std::string CountOf(int n, std::string_view noun);

struct DiagnosticTotals
{
    int errors = 0;
    int warnings = 0;
};

DiagnosticTotals CountDiagnostics(const std::vector<Diagnostic>& diagnostics);

// Writes one line per diagnostic and then the total ("1 error, 2 warnings"), as disccheck and
// mkdisc show a disc's problems to its author.
DiagnosticTotals PrintReport(const std::vector<Diagnostic>& diagnostics, std::FILE* to);

// The diagnostics as a SARIF 2.1.0 log, for code-scanning tools: one result per diagnostic,
// its file as a URI relative to the disc root (the base DISCROOT, which `root` gives), and
// every rule in the tool's description.
std::string SarifLog(const std::vector<Diagnostic>& diagnostics, const std::filesystem::path& root);

// `s` as a JSON string, quoted and escaped; bytes that are no UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view s);

} // namespace tools
