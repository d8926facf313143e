/*
 * Builds an image list that carries its picture size and designer name.
 */
#include "image_list.h"

namespace varnholt {

TImageList::TImageList(const QString& objectName, QSize size, QObject* owner)
    : QObject(owner), size_(size) {
    setObjectName(objectName);
}

}  // namespace varnholt
