#include "image_list.h"

TImageList::TImageList(const QString& objectName, QSize size, QObject* owner)
    : QObject(owner), size_(size) {
    setObjectName(objectName);
}
