// The gauge file inventory where only the Linux build can lay the case out: links, dot names
// hidden as Wine hides them, and files of 5 EiB in shared memory.
#include "GaugeInventoryFixture.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gaugeinventory;

TEST_F(GaugeInventory, ListsOrdinaryGaugeFilesInListingOrder)
{
    FixtureInstallation fixture({{"GAUGES/Compass.gau", "c"},
                                 {"GAUGES/RADIO.GAU", "r"},
                                 {"GAUGES/Clock.Gau", "k"},
                                 {"GAUGES/.Hidden.GAU", "h"},
                                 {"GAUGES/Folder.GAU/inside.GAU", "f"},
                                 {"GAUGES/readme.txt", "t"},
                                 {"GAUGES/Clock.GAUGE", "g"},
                                 {"GAUGES/ReadOnly.GAU", "o"}});
    fixture.setPermissions("GAUGES/ReadOnly.GAU", S_IRUSR | S_IRGRP | S_IROTH);
    fixture.link("Nowhere.GAU", "GAUGES/Dangling.GAU"); // a dangling link counts as a system file

    EXPECT_EQ(findGauFiles(fixture), (Texts{u"Clock", u"Compass", u"RADIO", u"ReadOnly"}));
    const std::u16string found = u"Retrieving .GAU files information...\rFound ";
    EXPECT_EQ(log.events(), (Texts{u"text:" + found + u"Clock", u"refresh", u"text:" + found + u"Compass",
                                   u"refresh", u"text:" + found + u"RADIO", u"refresh",
                                   u"text:" + found + u"ReadOnly", u"refresh"}));
}

namespace {

// Whether a host folder's file system takes a sparse file of `length` bytes there.
bool sparseFile(const std::string &path, std::int64_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool taken = ::ftruncate(fd, off_t(length)) == 0;
    ::close(fd);
    return taken;
}

// A folder in shared memory (tmpfs takes files of up to 8 EiB), gone with the object.
struct SharedMemoryFolder
{
    SharedMemoryFolder()
    {
        std::string pattern = "/dev/shm/dialtrim-test-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~SharedMemoryFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    SharedMemoryFolder(const SharedMemoryFolder &) = delete;
    SharedMemoryFolder &operator=(const SharedMemoryFolder &) = delete;

    std::string path; // empty when there is none
};

} // namespace

// Three unused gauges of 5 EiB each (sparse) total more than a signed 64-bit number holds. The
// installation's own file system takes them, or else the one of shared memory, reached by a link.
TEST(SpaceTotal, ThreeGaugesOf5EiBEach)
{
    constexpr std::int64_t fiveEiB = std::int64_t(5) << 60;
    FixtureInstallation fixture({{"GAUGES/", {}}});
    SharedMemoryFolder shared;
    std::u16string installation = fixture.root();
    std::string gauges = fixture.host("GAUGES");
    if (!sparseFile(gauges + "/Probe", fiveEiB)) {
        if (shared.path.empty() || !std::filesystem::create_directory(shared.path + "/GAUGES")
            || !sparseFile(shared.path + "/GAUGES/Probe", fiveEiB))
            GTEST_SKIP() << "no temporary file system here takes a file of 5 EiB";
        fixture.link(shared.path, "Shared");
        installation += u"Shared\\";
        gauges = shared.path + "/GAUGES";
    }
    ::unlink((gauges + "/Probe").c_str());
    GauModule::GaugeList files;
    for (const char *name : {"Big1", "Big2", "Big3"}) {
        ASSERT_TRUE(sparseFile(gauges + "/" + name + ".GAU", fiveEiB));
        files.append(platform::fromUtf8(name));
    }
    RecordingLog log;
    RecordingProgress progress(log);
    RecordingMain main(log);
    EXPECT_EQ(GauModule::MarkUnusedGauges(installation, files, {}, fixture.fs(), progress, main), 3);
    EXPECT_EQ(main.spaceText, kFree + u"16888498602639 Mb");
}

