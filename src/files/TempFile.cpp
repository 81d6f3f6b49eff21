/*
 * Makes a hidden, randomly named file in the given folder, trying new names while one is taken,
 * and removes it when the object goes unless it was marked as kept.
 */
#include "files/TempFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "." and the name, cut to fit "." + name + ".XXXXXX" into the folder's name length.
std::string HiddenStem(const fs::path &folder, const fs::path &target)
{
    long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0 || nameMax > 255)
        nameMax = 255;
    const std::string name = target.filename().string();
    // Eight is the two dots and six random letters: with a limit of 255 the name keeps 247 bytes,
    // and 1 + 247 + 1 + 6 is 255.
    const std::size_t room = static_cast<std::size_t>(nameMax) - 8;
    return (folder / ("." + name.substr(0, std::min(name.size(), room)) + ".")).string();
}

// Six letters or digits, as mkstemp gives them; false (with errno) without randomness.
bool RandomSuffix(std::string &suffix)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return false;
    suffix.clear();
    // Without the array's closing null 62 letters remain: byte 65 gives 65 % 62 = 3, a D.
    for (const unsigned char b : bytes)
        suffix += kLetters[b % (sizeof kLetters - 1)];
    return true;
}

} // namespace

TTempFile::~TTempFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FKept)
        ::unlink(FPath.c_str());
}

bool TTempFile::Create(const fs::path &folder, const fs::path &target)
{
    const std::string stem = HiddenStem(folder, target);
    std::string suffix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!RandomSuffix(suffix))
            return false;
        FPath = stem + suffix;
        FFd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FFd >= 0) {
            // Set only once O_EXCL has proved the name new: while this is false the destructor
            // unlinks FPath.
            FKept = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false; // errno is EEXIST
}

bool TTempFile::Close()
{
    // Forgotten even if the close fails, so the destructor cannot close a number that may by then
    // belong to another file.
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
}
