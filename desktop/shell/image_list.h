// An image list: pictures of one size by index, shared by a window's actions
// and buttons as the class library's image lists are.
#pragma once

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QSize>

namespace varnholt {

class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(const QString& objectName, QSize size, QObject* owner);

    QSize ImageSize() const { return size_; }
    void SetImage(int index, const QIcon& image) { images_[index] = image; }
    // An index without a picture gives a null icon, as an empty image slot shows nothing.
    QIcon Image(int index) const { return images_.value(index); }

private:
    QSize size_;
    QMap<int, QIcon> images_;
};

}  // namespace varnholt
