// Runs the window tests inside the program's application object, started with options Qt
// would act on if it saw them ("-reverse" mirrors every window, "-qwindowgeometry" sizes
// the first one). The tests check that they are kept as arguments and that Qt ignored them.

#include "LayoutCheck.h"

#include "widgets/Application.h"

#include <QStyleFactory>

#include <gtest/gtest.h>

#include <vector>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::vector<char *> args{argv[0], const_cast<char *>("-reverse"), const_cast<char *>("-qwindowgeometry"),
                             const_cast<char *>("200x100+10+10")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    TApplication app(count, args.data());
    // One style wherever the tests run, so sizes do not depend on the desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The windows' geometry is the design's at a font no larger than the designed one; tests
    // of other fonts set theirs before they make the windows.
    UseApplicationFont(DesignPixelsFont());
    return RUN_ALL_TESTS();
}
