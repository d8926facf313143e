// The program's pictures are drawn, not blank squares: each covers a good part
// of its 32 x 32 square in more than one colour.
#include "pictures.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using namespace varnholt;

TEST(Pictures, EachIsADrawingAt32Pixels) {
    const std::pair<const char*, QIcon> pictures[] = {
        {"program", ProgramIcon()},      {"remote admin", RemoteAdminPicture()},
        {"options", OptionsPicture()},   {"updates", UpdatesPicture()},
        {"help", HelpPicture()},
    };
    for (const auto& [name, icon] : pictures) {
        SCOPED_TRACE(name);
        const QImage image = icon.pixmap(32, 32).toImage();
        ASSERT_EQ(image.size(), QSize(32, 32));
        int opaque = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(image.pixel(x, y)) > 200) {
                    ++opaque;
                    colours.insert(image.pixel(x, y));
                }
        EXPECT_GT(opaque, 32 * 32 / 4);
        EXPECT_LT(opaque, 32 * 32);  // a shape, not a filled square
        EXPECT_GT(colours.size(), 4);
    }
}
