// disccheck.exe as a Windows author runs it: a disc folder named in Cyrillic, whatever the
// system's code page, and --json written byte for byte as on Linux.

#include "tests/support/tempdisc.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

struct Ran
{
    DWORD status = 0;
    std::string out;
};

// Runs disccheck.exe with `arguments` (UTF-16, as Windows passes them) and takes its standard
// output whole.
Ran RunDisccheck(const std::wstring& arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(::CreatePipe(&read, &write, &inherit, 0));
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring program = testsupport::Utf8Path(DISCCHECK).make_preferred().native();
    std::wstring line = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    Ran ran;
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        ADD_FAILURE() << "cannot start " << DISCCHECK << ": error " << ::GetLastError();
        ::CloseHandle(read);
        ::CloseHandle(write);
        return ran;
    }
    ::CloseHandle(write);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        ran.out.append(buffer, got);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &ran.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(read);
    return ran;
}

TEST(DisccheckWindowsTest, ReadsADiscNamedInCyrillicAndWritesBytesAsTheyAre)
{
    testsupport::TempDisc parent;
    // A file in UTF-8 and one in Windows-1251, on a disc whose folder has a Cyrillic name that
    // no ANSI code page but 1251 holds ("«" and "Ё" among them).
    const std::string name = "Диск «Ёжик»";
    const auto root = parent.Root() / testsupport::Utf8Path(name);
    std::filesystem::create_directory(root);
    for (const char* file : {"dbsoft.mob", "dbjava.mob", "dbinstruktion.mob", "dbMIDI.mob",
                             "dbArticles.mob", "Menu.mob", "AboutManual.mob", "AboutMIDI.mob"})
        parent.Write(name + "/DB/" + file, "");
    parent.Write(name + "/DB/dbsoft.mob", "1@Ёжик@ezhik@Игра\r\n");
    parent.Write(name + "/DB/dbjava.mob", "1@\xC0\xE8\xF1\xF2@aist@\n"); // "Аист"

    const Ran summary = RunDisccheck(L"--summary \"" + root.native() + L"\"");
    EXPECT_EQ(summary.status, 0u);
    EXPECT_NE(summary.out.find("category 1 (1): 2\n"), std::string::npos) << summary.out;
    EXPECT_EQ(summary.out.find('\r'), std::string::npos) << "a line ended as \\r\\n";

    const Ran json = RunDisccheck(L"--json \"" + root.native() + L"\"");
    EXPECT_EQ(json.status, 0u);
    EXPECT_NE(json.out.find("{\"title\":\"Аист\",\"folder\":\"aist\",\"description\":\"\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"title\":\"Ёжик\""), std::string::npos);
    EXPECT_TRUE(json.out.ends_with("}\n"));
    EXPECT_EQ(json.out.find('\r'), std::string::npos);
}

} // namespace
