#pragma once
// Pictures kept beside the tests, which pin a drawing pixel for pixel.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace kinora::test {

// How many pixels of `image` have `colour`.
inline int CountColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

inline QString PicturePath(const QString& name)
{
    return QStringLiteral(KINORA_TEST_DATA_DIR "/pictures/") + name + QStringLiteral(".png");
}

// Compares with the kept picture; KINORA_WRITE_PICTURES=1 writes the pictures anew instead, after a
// change of the drawing that has been looked at.
inline void ExpectPicture(const QImage& image, const QString& name)
{
    if (qEnvironmentVariableIntValue("KINORA_WRITE_PICTURES") == 1) {
        QDir().mkpath(QFileInfo(PicturePath(name)).path());
        ASSERT_TRUE(image.save(PicturePath(name)));
        return;
    }
    const QImage kept(PicturePath(name));
    ASSERT_FALSE(kept.isNull()) << PicturePath(name).toStdString();
    EXPECT_EQ(image, kept.convertToFormat(image.format())) << name.toStdString();
}

}  // namespace kinora::test
