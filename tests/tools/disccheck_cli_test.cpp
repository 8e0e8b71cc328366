// The checker as disc authors and scripts run it: exit status, output and JSON.

#include "catalogue/catalogue.h"
#include "demo/jpegwriter.h"
#include "platform/jpegdecoder.h"
#include "tests/tools/checkerfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>

using testsupport::TempDisc;

namespace {

struct Result
{
    int status = -1;
    std::string out;
};

Result Disccheck(const std::string& args)
{
    Result r;
    const std::string command = std::string(DISCCHECK) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string Quote(const std::filesystem::path& p)
{
    return "'" + p.string() + "'";
}

std::vector<std::uint8_t> Picture(int w, int h, const demo::JpegWriteOptions& options = {})
{
    demo::RgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y, static_cast<std::uint8_t>(x * 7), 90, 200);
    return demo::EncodeJpeg(image, options);
}

// The line of the output that starts so, empty when there is none.
std::string LineStarting(const std::string& out, const std::string& start)
{
    const std::size_t at = out.starts_with(start) ? 0 : out.find("\n" + start);
    if (at == std::string::npos) return {};
    const std::size_t begin = at == 0 ? 0 : at + 1;
    return out.substr(begin, out.find('\n', begin) - begin);
}

void WritePicture(const TempDisc& disc, const std::string& relative,
                  const std::vector<std::uint8_t>& bytes)
{
    disc.Write(relative,
               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

TEST(DisccheckCliTest, ExitStatusTellsErrorsFromWarnings)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    disc.Write("DB/dbjava.mob", "1@Game@game@d\n");
    disc.MakeFolder("Data/Java/Data/game");
    const auto picture = Picture(40, 30);
    WritePicture(disc, "Data/Java/Data/game/pic1.jpg", picture);

    // Only a warning: the full-size picture is missing.
    Result r = Disccheck(Quote(disc.Root()));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("DB/dbjava.mob:1: warning: no full-size picture"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("0 errors, 1 warning\n")) << r.out;

    // A JPEG cut in its picture data still shows, with its tail grey: a warning that names
    // the file and says what libjpeg found, from the real decoder.
    const auto whole = Picture(320, 240); // large enough that half of it is picture data
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
    WritePicture(disc, "Data/Java/Data/game/foto.jpg", truncated);
    r = Disccheck(Quote(disc.Root()));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Data/Java/Data/game/foto.jpg: warning: damaged JPEG picture data: "
                         "Premature end of JPEG file (the file is truncated)"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("0 errors, 1 warning\n")) << r.out;

    // Cut in its header, it does not decode at all: an error.
    const std::vector<std::uint8_t> header(picture.begin(), picture.begin() + 40);
    WritePicture(disc, "Data/Java/Data/game/foto.jpg", header);
    r = Disccheck(Quote(disc.Root()));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Data/Java/Data/game/foto.jpg: error: not a decodable JPEG picture"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("1 error, 0 warnings\n")) << r.out;
}

// A legal progressive picture with more scans than the browser's decoder takes never shows: an
// error that names the file and the reason, while a progressive picture as encoders write it
// passes.
// A catalogue file past the cap is named, with the cap, as a file the browser cannot read.
TEST(DisccheckCliTest, ACatalogueFileTooLargeIsNamedWithTheLimit)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    std::filesystem::resize_file(disc.Root() / "DB/dbsoft.mob",
                                 catalogue::kMaxCatalogueFileBytes + 1);
    const Result r = Disccheck(Quote(disc.Root()));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("DB/dbsoft.mob: error: The file is too large to read: a catalogue file "
                         "may hold at most 256 MiB [unreadable-file]"),
              std::string::npos)
        << r.out;
}

TEST(DisccheckCliTest, PictureWithTooManyScansIsAnError)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    disc.Write("DB/dbjava.mob", "1@Game@game@d\n");
    disc.MakeFolder("Data/Java/Data/game");
    WritePicture(disc, "Data/Java/Data/game/pic1.jpg", Picture(40, 30, {.progressiveScans = 600}));
    WritePicture(disc, "Data/Java/Data/game/foto.jpg", Picture(40, 30, {.progressive = true}));

    const Result r = Disccheck(Quote(disc.Root()));
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string line =
        LineStarting(r.out, "Data/Java/Data/game/pic1.jpg: error: not a decodable JPEG picture: ");
    EXPECT_NE(line.find("too many scans: more than " + std::to_string(platform::kMaxScans)),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("1 error, 0 warnings\n")) << r.out;
}

// -Werror counts warnings as errors for the exit status alone; -Wno-NAME drops the warnings of
// that name, from the lines and from the total.
TEST(DisccheckCliTest, WarningOptions)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    disc.Write("DB/dbjava.mob", "1@Game@game@d\n1@@game@d\n");
    disc.MakeFolder("Data/Java/Data/game");
    const std::string root = Quote(disc.Root());
    const struct
    {
        const char* options;
        int status;
        const char* total;
        std::vector<const char*> shown, dropped;
    } cases[] = {
        {"",
         0,
         "0 errors, 5 warnings",
         {"[empty-title]", "[missing-preview]", "[missing-full-size]"},
         {}},
        {"-Werror",
         1,
         "0 errors, 5 warnings",
         {"[empty-title]", "[missing-preview]", "[missing-full-size]"},
         {}},
        {"-Wno-missing-preview -Wno-missing-full-size",
         0,
         "0 errors, 1 warning",
         {"[empty-title]"},
         {"[missing-preview]", "[missing-full-size]"}},
        {"-Werror -Wno-missing-preview -Wno-missing-full-size -Wno-empty-title",
         0,
         "0 errors, 0 warnings",
         {},
         {"[empty-title]", "[missing-preview]", "[missing-full-size]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = Disccheck(std::string(c.options) + " " + root);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(r.out.ends_with(std::string(c.total) + "\n")) << r.out;
        for (const char* name : c.shown)
            EXPECT_NE(r.out.find(name), std::string::npos) << name;
        for (const char* name : c.dropped)
            EXPECT_EQ(r.out.find(name), std::string::npos) << name;
    }
}

TEST(DisccheckCliTest, UsageErrorsExitWithTwo)
{
    for (const char* args :
         {"--bogus", "--json --summary", "a b", "/no/such/folder", "-Wno-no-such-warning",
          "-Wno-missing-folder", "--format=xml", "--json --format=sarif", "--summary -Werror"}) {
        SCOPED_TRACE(args);
        const Result r = Disccheck(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("usage: disccheck"), std::string::npos);
    }
    EXPECT_EQ(Disccheck("--help").status, 0);
}

TEST(DisccheckCliTest, JsonHoldsTheCatalogueAsLoaded)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    // Windows-1251 "Игра", a quote and a backslash that JSON must escape, and a control byte.
    disc.Write("DB/dbjava.mob", "1@\xC8\xE3\xF0\xE0 \"2\"@a\\b@tab\there\x01\r\nK@Last@k@\n");
    const Result r = Disccheck("--json " + Quote(disc.Root()));
    ASSERT_EQ(r.status, 0) << r.out;

    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const auto categories = doc["categories"].toArray();
    ASSERT_EQ(categories.size(), 19);
    for (int c = 0; c < 19; ++c)
        EXPECT_EQ(categories[c]["category"].toInt(), c + 1);
    EXPECT_EQ(categories[9]["code"].toString(), "A");
    EXPECT_EQ(categories[18]["code"].toString(), "K");

    const auto first = categories[0]["items"].toArray();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0]["title"].toString(), QString::fromUtf8("Игра \"2\""));
    EXPECT_EQ(first[0]["folder"].toString(), "a\\b");
    EXPECT_EQ(first[0]["description"].toString(), QString::fromUtf8("tab\there\x01"));
    EXPECT_EQ(categories[18]["items"].toArray().at(0)["title"].toString(), "Last");

    const auto menu = doc["menuLines"].toArray();
    ASSERT_GE(menu.size(), 100);
    EXPECT_EQ(menu[0].toString(), "caption 1");
    EXPECT_EQ(menu[41].toString(), "caption 42");
    EXPECT_EQ(menu[42].toString(), "");
    EXPECT_EQ(doc["aboutManual"].toString(), "About the manuals.");
    EXPECT_EQ(doc["aboutMidi"].toString(), "About the ring tones.");
}

TEST(DisccheckCliTest, JsonAndSummaryStopAtALoadError)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    disc.Remove("DB/dbinstruktion.mob");
    for (const char* option : {"--json", "--summary"}) {
        SCOPED_TRACE(option);
        const Result r = Disccheck(std::string(option) + " " + Quote(disc.Root()));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "disccheck: DB/dbinstruktion.mob: File not found\n");
    }
}

TEST(DisccheckCliTest, SummaryCountsEachCategory)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    disc.Write("DB/dbsoft.mob", "1@a\n1@b\nA@c\nJ@not counted\n");
    const Result r = Disccheck("--summary " + Quote(disc.Root()));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("category 1 (1): 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("category 10 (A): 1\n"), std::string::npos);
    EXPECT_NE(r.out.find("category 19 (K): 0\n"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("total: 3\n"));
}

TEST(DisccheckCliTest, DefaultsToTheCurrentFolder)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    const Result r =
        Disccheck("--summary; cd " + Quote(disc.Root()) + " && " DISCCHECK " --summary");
    EXPECT_TRUE(r.out.ends_with("total: 0\n")) << r.out;
}

TEST(DisccheckCliTest, VersionIsTheProjects)
{
    const Result r = Disccheck("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "disccheck " DISCBROWSER_VERSION "\n");
}

namespace {

// The members a SARIF 2.1.0 log must have where disccheck writes them, and the links between
// them: each result's rule is one of the driver's rules, and ruleIndex points at it.
void ExpectValidSarif(const QJsonObject& log)
{
    EXPECT_EQ(log["version"].toString(), "2.1.0");
    EXPECT_TRUE(log["$schema"].toString().endsWith("sarif-schema-2.1.0.json"));
    const auto runs = log["runs"].toArray();
    ASSERT_EQ(runs.size(), 1);
    const auto run = runs[0].toObject();
    const auto driver = run["tool"].toObject()["driver"].toObject();
    EXPECT_EQ(driver["name"].toString(), "disccheck");
    const auto rules = driver["rules"].toArray();
    ASSERT_FALSE(rules.isEmpty());
    QSet<QString> ids;
    for (const auto& rule : rules) {
        const QString id = rule.toObject()["id"].toString();
        EXPECT_FALSE(id.isEmpty());
        EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        ids.insert(id);
        EXPECT_FALSE(rule.toObject()["shortDescription"].toObject()["text"].toString().isEmpty());
        const QString level =
            rule.toObject()["defaultConfiguration"].toObject()["level"].toString();
        EXPECT_TRUE(level == "error" || level == "warning") << level.toStdString();
    }
    EXPECT_TRUE(
        run["originalUriBaseIds"].toObject()["DISCROOT"].toObject()["uri"].toString().startsWith(
            "file:///"));
    ASSERT_TRUE(run["results"].isArray());
    for (const auto& value : run["results"].toArray()) {
        const auto result = value.toObject();
        const QString ruleId = result["ruleId"].toString();
        EXPECT_TRUE(ids.contains(ruleId)) << ruleId.toStdString();
        const int index = result["ruleIndex"].toInt(-1);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, rules.size());
        EXPECT_EQ(rules[index].toObject()["id"].toString(), ruleId);
        const QString level = result["level"].toString();
        EXPECT_TRUE(level == "error" || level == "warning") << level.toStdString();
        EXPECT_FALSE(result["message"].toObject()["text"].toString().isEmpty());
        const auto location = result["locations"].toArray().at(0)["physicalLocation"].toObject();
        const auto artifact = location["artifactLocation"].toObject();
        EXPECT_FALSE(artifact["uri"].toString().isEmpty());
        EXPECT_FALSE(artifact["uri"].toString().startsWith("/"));
        EXPECT_EQ(artifact["uriBaseId"].toString(), "DISCROOT");
    }
}

} // namespace

// The report as a SARIF log: every problem a result, with its file relative to the disc root
// (percent-encoded where the name is Cyrillic or has a space), its line where it has one, its
// rule and level; -Wno-NAME drops results as it drops lines, and the exit status is the
// report's.
TEST(DisccheckCliTest, SarifLogHoldsTheReport)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    disc.Write("DB/dbjava.mob", "1@Игра@игра 1@d\n1@Other@other@d\n");
    disc.MakeFolder("Data/Java/Data/игра 1");
    disc.Write("DB/AboutMIDI.mob", "");

    Result r = Disccheck("--format=sarif " + Quote(disc.Root()));
    EXPECT_EQ(r.status, 1); // Data/Java/Data/other is missing
    QJsonParseError error;
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ExpectValidSarif(doc.object());

    std::map<std::string, QJsonObject> byRule; // the last result of each rule
    for (const QJsonValue value : doc["runs"][0]["results"].toArray())
        byRule[value["ruleId"].toString().toStdString()] = value.toObject();
    ASSERT_EQ(byRule.size(), 4u) << r.out; // missing-folder, -preview, -full-size, empty-about

    const auto folder = byRule["missing-folder"];
    EXPECT_EQ(folder["level"].toString(), "error");
    EXPECT_EQ(folder["message"]["text"].toString(), "no folder 'Data/Java/Data/other'");
    const auto at = folder["locations"][0]["physicalLocation"];
    EXPECT_EQ(at["artifactLocation"]["uri"].toString(), "DB/dbjava.mob");
    EXPECT_EQ(at["region"]["startLine"].toInt(), 2);

    const auto preview = byRule["missing-preview"];
    EXPECT_EQ(preview["level"].toString(), "warning");
    EXPECT_EQ(preview["message"]["text"].toString(),
              QString::fromUtf8("no preview picture 'Data/Java/Data/other/pic1.jpg'"));

    // A problem of a whole file has no region.
    const auto about = byRule["empty-about"]["locations"][0]["physicalLocation"];
    EXPECT_EQ(about["artifactLocation"]["uri"].toString(), "DB/AboutMIDI.mob");
    EXPECT_FALSE(about.toObject().contains("region"));

    // A picture's own problem names the picture, its Cyrillic and its space percent-encoded.
    disc.Write("Data/Java/Data/игра 1/pic1.jpg", "not a picture");
    r = Disccheck("--format=sarif -Wno-missing-preview -Wno-missing-full-size " +
                  Quote(disc.Root()));
    doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ExpectValidSarif(doc.object());
    QStringList rules;
    QString pictureUri;
    for (const QJsonValue value : doc["runs"][0]["results"].toArray()) {
        rules << value["ruleId"].toString();
        if (value["ruleId"].toString() == "bad-picture")
            pictureUri =
                value["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].toString();
    }
    rules.sort();
    EXPECT_EQ(rules, (QStringList{"bad-picture", "empty-about", "missing-folder"}));
    EXPECT_EQ(pictureUri, "Data/Java/Data/%D0%B8%D0%B3%D1%80%D0%B0%201/pic1.jpg");
}

// The demo disc is a disc as its author should make it: nothing to say, even with -Werror.
TEST(DisccheckCliTest, TheDemoDiscIsClean)
{
    const Result r = Disccheck("-Werror " DEMO_DISC);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "0 errors, 0 warnings\n");
}
