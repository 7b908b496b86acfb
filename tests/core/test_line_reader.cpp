#include "core/line_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/core/temp_file.h"

namespace {

std::vector<std::string> allLines(LineReader& reader)
{
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    return lines;
}

std::vector<std::string> linesOfFile(const std::string& path)
{
    LineReader reader(path);
    return allLines(reader);
}

// Runs work on its own thread and tells whether it finished within the time. A reader that blocks
// or never ends must fail the test rather than hang it, so the thread is left behind in that case.
bool finishesWithin(std::chrono::seconds limit, std::function<void()> work)
{
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->mutex);
    return state->done.wait_for(lock, limit, [&] { return state->finished; });
}

// A folder of its own under the temporary folder, removed with everything in it.
struct TempFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kolvane_line_reader_" + std::to_string(getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

TEST(LineReader, FileAndMemoryGiveTheSameLinesAcrossBufferFills)
{
    // Lines of many lengths, some far longer than one read, so that lines span buffer fills.
    std::vector<std::string> want;
    std::string text;
    for (int i = 0; i < 400; ++i) {
        const std::size_t length = (i * 7919u) % (i % 50 == 0 ? 150000u : 300u);
        want.emplace_back(length, char('a' + i % 26));
        text += want.back() + (i % 3 == 0 ? "\r\n" : "\n");
        if (i % 3 == 0) want.back() += '\r';  // the reader leaves carriage returns to its callers
    }
    text += "last line without a line feed";
    want.emplace_back("last line without a line feed");

    TempFile file(text);
    EXPECT_EQ(linesOfFile(file.path()), want);
    LineReader memory{std::string_view(text)};
    EXPECT_EQ(allLines(memory), want);
}

TEST(LineReader, AnEmptyLastLineDoesNotCount)
{
    for (const std::string text : {"", "a\n", "a\n\n"}) {
        LineReader memory{std::string_view(text)};
        TempFile file(text);
        const std::vector<std::string> want =
            text.empty() ? std::vector<std::string>{} : text == "a\n" ? std::vector<std::string>{"a"}
                                                                      : std::vector<std::string>{"a", ""};
        EXPECT_EQ(allLines(memory), want) << text.size();
        EXPECT_EQ(linesOfFile(file.path()), want) << text.size();
    }
}

TEST(LineReader, CutsLinesLongerThanTheLimitAndGoesOnAfterThem)
{
    // One line of 3 MiB between two short ones: it is handed out cut to the limit, so a file of
    // one huge line never costs its size in memory.
    const std::string text = "first\n" + std::string(3 << 20, '7') + "\nafter\n";
    TempFile file(text);
    LineReader memory{std::string_view(text)};
    for (std::vector<std::string> lines : {linesOfFile(file.path()), allLines(memory)}) {
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "first");
        EXPECT_EQ(lines[1].size(), LineReader::kMaxLineLength);
        EXPECT_EQ(lines[1].find_first_not_of('7'), std::string::npos);
        EXPECT_EQ(lines[2], "after");
    }
    const std::string unterminated = std::string(LineReader::kMaxLineLength + 5, 'x');
    TempFile last(unterminated);
    const std::vector<std::string> lastLines = linesOfFile(last.path());
    ASSERT_EQ(lastLines.size(), 1u);
    EXPECT_EQ(lastLines[0].size(), LineReader::kMaxLineLength);
}

TEST(LineReader, ReadsNoMoreThanTheFileHeldWhenOpened)
{
    TempFile file("one\ntwo\n");
    LineReader reader(file.path());
    ASSERT_TRUE(reader.isOpen());
    std::ofstream(file.path(), std::ios::app) << "written later\n";  // e.g. a file still being written
    EXPECT_EQ(allLines(reader), (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(reader.rewind());
    EXPECT_EQ(allLines(reader), (std::vector<std::string>{"one", "two"}));
}

TEST(LineReader, RewindStartsOverInBothSources)
{
    const std::string text = "a\nb\nc";
    TempFile file(text);
    LineReader fromFile(file.path());
    LineReader fromMemory{std::string_view(text)};
    for (LineReader* reader : {&fromFile, &fromMemory}) {
        std::string_view line;
        ASSERT_TRUE(reader->next(line));
        EXPECT_EQ(line, "a");
        ASSERT_TRUE(reader->rewind());
        EXPECT_EQ(allLines(*reader), (std::vector<std::string>{"a", "b", "c"}));
    }
}

TEST(LineReader, OpensRegularFilesOnly)
{
    TempFolder folder;
    const std::string fifo = (folder.path / "lut.cube").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Holding the FIFO open for writing keeps any opening of it from blocking, so a reader that
    // takes the FIFO would wait for data forever instead: the time limit catches that.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string urandomLink = (folder.path / "random.cube").string();
    ASSERT_EQ(symlink("/dev/urandom", urandomLink.c_str()), 0);
    TempFile regular("LUT_3D_SIZE 2\n");
    const std::string regularLink = (folder.path / "link.cube").string();
    ASSERT_EQ(symlink(regular.path().c_str(), regularLink.c_str()), 0);

    const struct {
        std::string path;
        bool opens;
    } cases[] = {
        {fifo, false},
        {urandomLink, false},  // a link is judged by its target
        {"/dev/null", false},
        {folder.path.string(), false},
        {(folder.path / "missing.cube").string(), false},
        {regularLink, true},
        {regular.path(), true},
    };
    for (const auto& c : cases) {
        auto result = std::make_shared<std::pair<bool, std::size_t>>();
        const bool finished = finishesWithin(std::chrono::seconds(10), [path = c.path, result] {
            LineReader reader(path);
            result->first = reader.isOpen();
            result->second = allLines(reader).size();
        });
        ASSERT_TRUE(finished) << c.path << " keeps the reader waiting";
        EXPECT_EQ(result->first, c.opens) << c.path;
        EXPECT_EQ(result->second, c.opens ? 1u : 0u) << c.path;
    }
    close(writer);
}
