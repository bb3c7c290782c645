#include "io/browser/PatchTagProbe.h"

#include "io/PatchTextFormat.h"
#include "io/PatchTextReader.h"
#include "io/core/OperationCancelled.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune::desktop {
namespace {

constexpr int kProbedLines = 8;

// Reads the lines of an open file one at a time, never more than the patch size limit in all,
// so a file that grew after it was measured cannot keep the scan busy.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    bool Exhausted()
    {
        Fill();
        return at_ == size_;
    }

    // A line ends at LF, CR, CR LF or a zero byte; the break is not part of it.
    std::string NextLine()
    {
        std::string line;
        while (!Exhausted()) {
            const char c = buffer_[at_++];
            if (c == '\n' || c == '\0')
                return line;
            if (c == '\r') {
                if (!Exhausted() && buffer_[at_] == '\n')
                    ++at_;
                return line;
            }
            line.push_back(c);
        }
        return line;
    }

private:
    void Fill()
    {
        if (at_ < size_ || ended_)
            return;
        at_ = size_ = 0;
        const std::size_t room = std::min(sizeof buffer_, io::kPatchTextByteLimit - total_);
        ssize_t n = 0;
        do
            n = room == 0 ? 0 : ::read(fd_, buffer_, room);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            ended_ = true;
            return;
        }
        size_ = static_cast<std::size_t>(n);
        total_ += size_;
    }

    int fd_;
    char buffer_[4096];
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    std::size_t total_ = 0;
    bool ended_ = false;
};

class OpenFile {
public:
    // Non-blocking, so a file that became a pipe since it was listed cannot hang the scan.
    explicit OpenFile(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat status {};
        if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::vector<std::string> ProbePatchTags(const std::filesystem::path& file, std::stop_token stop)
{
    const OpenFile open(file);
    if (open.Descriptor() < 0)
        return {};
    LineReader reader(open.Descriptor());
    for (int line = 0; line < kProbedLines; ++line) {
        if (reader.Exhausted())
            return {};
        core::ThrowIfCancelled(stop);
        const std::string text = reader.NextLine();
        if (text.rfind("tags=", 0) != 0)
            continue;
        try {
            return io::ReadPatchText("KESTRUNE_PATCH=14\n" + text + "\n").tags;
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

} // namespace kestrune::desktop
