// The saved screen rectangle of the dialogs and menus. See saved_area.h.
#include "ui/saved_area.h"

#include <exception>

#include "platform/platform.h"

SavedArea::~SavedArea()
{
    // Compared with the count noted at save, not with zero, so a rectangle saved during an
    // unwinding is still put back if no further exception is passing.
    if (std::uncaught_exceptions() > exceptions_)
        drop();
    else
        restore();
}

void SavedArea::save(int x, int y, int w, int h)
{
    exceptions_ = std::uncaught_exceptions();
    if (bmp_ && (bmp_->w != w || bmp_->h != h))
        drop();
    if (!bmp_)
        bmp_ = create_bitmap_ex(8, w, h);
    x_ = x;
    y_ = y;
    if (bmp_)
        blit(vscreen, bmp_, x, y, 0, 0, w, h);
}

void SavedArea::put_back() const
{
    if (bmp_ && vscreen)
        blit(bmp_, vscreen, 0, 0, x_, y_, bmp_->w, bmp_->h);
}

void SavedArea::restore()
{
    put_back();
    drop();
}

void SavedArea::drop()
{
    if (bmp_)
        destroy_bitmap(bmp_);
    // Null means nothing held, so the destructor's restore after an earlier one does nothing.
    bmp_ = nullptr;
}
