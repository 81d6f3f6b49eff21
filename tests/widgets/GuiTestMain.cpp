// Runs the window tests inside the program's own application object. "-style fusion" is
// an option Qt takes out of the arguments; the tests check it was captured before that.

#include "widgets/Application.h"

#include <gtest/gtest.h>

#include <vector>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::vector<char *> args{argv[0], const_cast<char *>("-style"), const_cast<char *>("fusion")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    TApplication app(count, args.data());
    return RUN_ALL_TESTS();
}
