// disccheck: tells a disc author what is wrong with a disc's catalogue and its files, and
// prints the catalogue as the browser loads it.

#include "catalogue/catalogue.h"
#include "catalogue/categories.h"
#include "platform/program.h"
#include "tools/discchecker.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed whole to standard output by --help, and to standard error after a one-line problem by
// Usage; the exit statuses it names are the ones Report and main return.
constexpr const char* kUsage =
    "usage: disccheck [-Werror] [-Wno-NAME]... [--format=text|sarif] [DISC_DIR]\n"
    "       disccheck --json | --summary [DISC_DIR]\n"
    "       disccheck --help | --version\n"
    "\n"
    "Checks the catalogue (DB/*.mob) of the disc in DISC_DIR (default: the current folder)\n"
    "and the files of its items, printing one line per problem:\n"
    "  PATH[:LINE]: error|warning: MESSAGE [NAME]\n"
    "and a total. Exit status: 1 if there is an error, 0 otherwise, 2 for a usage error.\n"
    "\n"
    "  -Werror        count warnings as errors for the exit status\n"
    "  -Wno-NAME      leave out the warnings named NAME\n"
    "  --format=sarif write the problems as a SARIF 2.1.0 log instead\n"
    "  --json         print the loaded catalogue as JSON (UTF-8) instead\n"
    "  --summary      only load, and print the number of items in each category\n";

// Report runs every check; Json and Summary only load the catalogue as the browser does and print
// it, so they take none of the report's options.
enum class Mode { Report, Json, Summary };

using tools::AppendJsonString;

// Built by appending: categories 1 to kCategoryCount, then each category's items from 1, with a
// comma written before every element but the first, so no trailing comma appears. Every text goes
// through AppendJsonString, so a byte that is not UTF-8 comes out as U+FFFD instead of breaking
// the JSON. A category with no items still appears, with an empty list.
std::string CatalogueJson(const catalogue::Catalogue& cat)
{
    std::string out = "{\"categories\":[";
    for (int c = 1; c <= catalogue::kCategoryCount; ++c) {
        if (c > 1) out += ',';
        out += "{\"category\":" + std::to_string(c) + ",\"code\":";
        AppendJsonString(out, catalogue::CodeOfCategory(c));
        out += ",\"items\":[";
        for (int i = 1; i <= cat.CategoryItemCount(c); ++i) {
            if (i > 1) out += ',';
            out += "{\"title\":";
            AppendJsonString(out, cat.CategoryTitles(c, i));
            out += ",\"folder\":";
            AppendJsonString(out, cat.CategoryFolders(c, i));
            out += ",\"description\":";
            AppendJsonString(out, cat.CategoryDescriptions(c, i));
            out += '}';
        }
        out += "]}";
    }
    out += "],\"menuLines\":[";
    for (int k = 1; k <= cat.MenuLineCount(); ++k) {
        if (k > 1) out += ',';
        AppendJsonString(out, cat.MenuLines(k));
    }
    out += "],\"aboutManual\":";
    AppendJsonString(out, cat.AboutManualText());
    out += ",\"aboutMidi\":";
    AppendJsonString(out, cat.AboutMidiText());
    out += "}\n";
    return out;
}

// One line per category with its count, then their sum: counts of 3, 0 and 2 give "total: 5".
std::string Summary(const catalogue::Catalogue& cat)
{
    std::string out;
    int total = 0;
    for (int c = 1; c <= catalogue::kCategoryCount; ++c) {
        const int n = cat.CategoryItemCount(c);
        total += n;
        out += "category " + std::to_string(c) + " (" + std::string(catalogue::CodeOfCategory(c)) +
               "): " + std::to_string(n) + "\n";
    }
    out += "total: " + std::to_string(total) + "\n";
    return out;
}

struct ReportOptions
{
    bool warningsAreErrors = false;
    // std::less<> lets contains() look up a rule name of any string-like type without first
    // converting it to std::string.
    std::set<std::string, std::less<>> dropped; // warning names
    bool sarif = false;
};

// The warnings named by -Wno- are removed before counting, so under -Werror a dropped warning
// never raises the exit status. Returns 1 when an error remains, or a warning remains under
// -Werror, and 0 otherwise.
int Report(const std::filesystem::path& root, const ReportOptions& options)
{
    auto diagnostics = tools::CheckDisc(root, tools::CheckPicture);
    std::erase_if(diagnostics,
                  [&](const tools::Diagnostic& d) { return options.dropped.contains(d.rule); });
    tools::DiagnosticTotals totals;
    if (options.sarif) {
        const std::string log = tools::SarifLog(diagnostics, root);
        std::fwrite(log.data(), 1, log.size(), stdout);
        // SarifLog writes the problems but counts nothing, so the totals are taken here to give
        // the same exit status as the text report.
        totals = tools::CountDiagnostics(diagnostics);
    } else {
        totals = tools::PrintReport(diagnostics, stdout);
    }
    return totals.errors > 0 || (options.warningsAreErrors && totals.warnings > 0) ? 1 : 0;
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "disccheck: %s\n%s", problem, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // On Windows: the arguments in full (UTF-8), and the output written byte for byte, so that
    // --json prints what it prints on Linux.
    platform::PrepareProgram();
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    Mode mode = Mode::Report;
    // Which kinds of option were seen is only noted here, so that mixing a mode with report
    // options is refused after the loop, whatever order they came in.
    bool modeSet = false;
    ReportOptions report;
    bool reportOptionSet = false;
    std::optional<std::filesystem::path> root;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Help and version end the program at once with status 0; an earlier option that was
        // refused has already returned.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("disccheck " DISCBROWSER_VERSION);
            return 0;
        }
        if (arg == "--json" || arg == "--summary") {
            if (modeSet) return Usage("--json and --summary exclude each other");
            mode = arg == "--json" ? Mode::Json : Mode::Summary;
            modeSet = true;
        } else if (arg == "-Werror") {
            report.warningsAreErrors = reportOptionSet = true;
        } else if (arg.starts_with("-Wno-")) {
            // The rule's name after the five characters of "-Wno-": "-Wno-empty-title" gives
            // "empty-title".
            const std::string_view name = arg.substr(5);
            const tools::Rule* rule = tools::FindRule(name);
            if (!rule) return Usage(("no warning is named " + std::string(name)).c_str());
            // Only warnings may be left out, so an error always counts towards the exit status.
            if (rule->severity == tools::Severity::Error)
                return Usage(
                    (std::string(name) + " is an error, which cannot be left out").c_str());
            report.dropped.emplace(name);
            reportOptionSet = true;
        } else if (arg.starts_with("--format=")) {
            const std::string_view format = arg.substr(9);
            if (format != "text" && format != "sarif")
                return Usage(("unknown format " + std::string(format)).c_str());
            report.sarif = format == "sarif";
            reportOptionSet = true;
        } else if (arg.starts_with("-") && arg != "-") {
            return Usage(("unknown option " + std::string(arg)).c_str());
        } else {
            if (root) return Usage("only one DISC_DIR may be given");
            root = platform::PathOfArgument(std::string(arg));
        }
    }
    if (modeSet && reportOptionSet)
        return Usage("-Werror, -Wno-NAME and --format belong to the report, not to --json or "
                     "--summary");
    if (!root) root = ".";
    std::error_code ec;
    // The error_code form turns a path that cannot be examined into false instead of an exception,
    // so that case also ends with status 2.
    if (!std::filesystem::is_directory(*root, ec))
        return Usage((platform::ArgumentOfPath(*root) + " is not a folder").c_str());

    try {
        // Load may throw; a CatalogueError is reported with the path of the file it concerns,
        // anything else with its message, and both end with status 1.
        if (mode == Mode::Report) return Report(*root, report);
        catalogue::Catalogue cat(*root);
        cat.Load();
        const std::string out = mode == Mode::Json ? CatalogueJson(cat) : Summary(cat);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    } catch (const catalogue::CatalogueError& e) {
        std::fprintf(stderr, "disccheck: %s: %s\n", e.path().c_str(), e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "disccheck: %s\n", e.what());
        return 1;
    }
}
