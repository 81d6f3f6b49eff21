// Writes the program's logo as the desktop's icons: <folder>/<n>x<n>/merkwerk.png for every
// size given. Run at build time, so the icons are always the picture the program draws.
// Usage: merkwerk_icons <folder> <size>...

#include "shell/Pictures.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: merkwerk_icons <folder> <size>...\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int side = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || side < 1 || side > 1024) {
            std::fprintf(stderr, "merkwerk_icons: bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = folder + QStringLiteral("/%1x%1").arg(side);
        const QString file = dir + QStringLiteral("/merkwerk.png");
        if (!QDir().mkpath(dir) || !LogoIcon(side).save(file, "PNG")) {
            std::fprintf(stderr, "merkwerk_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
