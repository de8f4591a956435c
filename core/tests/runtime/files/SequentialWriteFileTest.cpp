#include "runtime/files/SequentialWriteFile.h"

#include "TestRoot.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using File::SequentialWriteFile;
constexpr std::size_t kBlock = SequentialWriteFile::kBlockBytes;

class SequentialWriteFileTest : public testing::Test {
protected:
    TestRoot fRoot;
    std::string Path(const char* leaf) const { return fRoot.Temp() + "/" + leaf; }

    std::shared_ptr<SequentialWriteFile> Create(const std::string& path) {
        const int fd = platform::CreateNewFile(path);
        if (fd < 0) throw File::Exception(platform::LastError());
        return std::make_shared<SequentialWriteFile>(fd, UTF8String(path));
    }

    // Whether this folder's file system takes direct transfers at all.
    bool DirectHere() {
        const std::string probe = Path("probe");
        const int fd = platform::CreateNewFile(probe);
        const bool direct = fd >= 0 && platform::SetDirectTransfers(fd, true);
        platform::CloseFile(fd);
        platform::RemoveFile(probe);
        return direct;
    }
};

// Eight bytes a draw, copied whole (the thread checker weighs every byte stored on its own).
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::mt19937_64 random(seed);
    for (std::size_t at = 0; at < count; at += 8) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, count - at));
    }
    return bytes;
}

// The file's bytes, read at once (not character by character: the thread checker weighs every
// step of a stream iterator).
std::vector<std::uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Writes of these sizes, back to back, give the file exactly their bytes: below a block (through
// the cache), across block edges in pieces that straddle them, one write of several blocks, and
// files that end on a block edge or one byte past it.
TEST_F(SequentialWriteFileTest, AnyPatternOfWritesGivesExactlyTheBytesWritten) {
    struct Case {
        const char* name;
        std::vector<std::size_t> writes;
    };
    const std::size_t odd = 65536 + 13;
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"one byte", {1}},
        {"below a block", {5, odd, 3}},
        {"exactly a block", {kBlock}},
        {"a block and a byte", {kBlock, 1}},
        {"one large write", {3 * kBlock + 4097}},
        {"pieces across edges", std::vector<std::size_t>(160, odd)},
        {"small then large", {17, 2 * kBlock + 5, 9, kBlock - 26, 4096}},
    };
    const bool direct = DirectHere();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(("file" + std::to_string(number++)).c_str());
        std::size_t total = 0;
        for (const std::size_t n : c.writes) total += n;
        const auto bytes = RandomBytes(total, static_cast<std::uint32_t>(number));
        {
            const auto file = Create(path);
            std::size_t done = 0;
            for (const std::size_t n : c.writes) {
                file->Write(bytes.data() + done, n);
                done += n;
                EXPECT_EQ(file->GetSize(), done);
                EXPECT_EQ(file->GetPointer(), done);
            }
            file->FlushToDisk();
            if (direct) {
                EXPECT_EQ(file->WroteDirectly(), total >= kBlock);
            }
        }
        EXPECT_EQ(Contents(path), bytes);
    }
}

// A flush puts the unfinished block on the file (padded to whole pages, then cut back); writing
// on afterwards rewrites that block with what follows, and the file keeps its exact length.
TEST_F(SequentialWriteFileTest, FlushingMidwayAndWritingOnKeepsTheExactBytes) {
    const auto bytes = RandomBytes(3 * kBlock + 777, 7);
    const std::string path = Path("midway");
    const auto file = Create(path);
    const std::size_t cuts[] = {kBlock + kBlock / 2 + 3, kBlock + kBlock / 2 + 10, 3 * kBlock, bytes.size()};
    std::size_t done = 0;
    for (const std::size_t cut : cuts) {
        file->Write(bytes.data() + done, cut - done);
        done = cut;
        file->FlushToDisk();
        const auto onDisk = Contents(path);
        ASSERT_EQ(onDisk.size(), done);
        EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), bytes.begin()));
    }
}

// Seeking elsewhere, reading or resizing first puts everything on the file; from then on the
// file is a plain one, positioned where it was asked to be.
TEST_F(SequentialWriteFileTest, RandomAccessAfterStreamingSeesEverythingWritten) {
    auto bytes = RandomBytes(2 * kBlock + 12345, 11);
    const std::string path = Path("random");
    const auto file = Create(path);
    file->SetSize(0);  // what a truncating writer does first: the file stays appending
    file->SetPointer(File::kSeekBegin, 0);
    file->Write(bytes.data(), bytes.size());
    file->SetPointer(File::kSeekEnd, 0);  // the end: still appending

    std::vector<std::uint8_t> back(100);
    file->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(kBlock) - 50);
    file->Read(back.data(), back.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin() + kBlock - 50));

    const std::uint8_t patch[] = {1, 2, 3};
    file->SetPointer(File::kSeekBegin, 10);
    file->Write(patch, sizeof patch);
    std::copy(std::begin(patch), std::end(patch), bytes.begin() + 10);
    file->SetPointer(File::kSeekEnd, 0);
    const auto more = RandomBytes(kBlock + 3, 12);
    file->Write(more.data(), more.size());
    bytes.insert(bytes.end(), more.begin(), more.end());
    EXPECT_EQ(file->GetSize(), bytes.size());
    file->FlushToDisk();
    EXPECT_EQ(Contents(path), bytes);

    file->SetSize(kBlock + 1);
    EXPECT_EQ(file->GetPointer(), kBlock + 1);
    file->FlushToDisk();
    bytes.resize(kBlock + 1);
    EXPECT_EQ(Contents(path), bytes);
}

// A file that may not grow (the file-size limit, as a full disk) fails with the system's code,
// whether the refusal comes from a block on its way to the device or from the last, unfinished
// block written at the flush; giving the file up afterwards neither hangs nor crashes. Run in a
// child process so that the limit stays there: it exits with the code it saw, 0 if none.
TEST_F(SequentialWriteFileTest, AFileThatMayNotGrowFailsWithTheSystemsCode) {
    struct Case {
        std::size_t limit;
        std::size_t written;
    };
    for (const Case c : {Case{64 * 1024, 100 * 1000}, Case{kBlock + kBlock / 2, 5 * kBlock + 3}}) {
        SCOPED_TRACE(c.limit);
        const std::string path = Path(("limited" + std::to_string(c.limit)).c_str());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
            int code = 0;
            try {
                const auto file = Create(path);
                const auto bytes = RandomBytes(c.written, 3);
                file->Write(bytes.data(), bytes.size());
                file->FlushToDisk();
            } catch (const File::Exception& e) {
                code = e.GetErrorCode();
            } catch (...) {
                code = 101;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    }
}

// Given up with blocks still on their way (an abandoned save), the file closes at once.
TEST_F(SequentialWriteFileTest, GivingUpWithBlocksInFlightEndsTheWriter) {
    const auto bytes = RandomBytes(5 * kBlock, 5);
    for (int round = 0; round < 3; ++round) {
        const auto file = Create(Path(("given-up" + std::to_string(round)).c_str()));
        file->Write(bytes.data(), bytes.size());
    }
    SUCCEED();
}

}  // namespace
