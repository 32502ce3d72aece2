// A rectangle of the screen saved before a dialog or menu draws over it, and put
// back when it goes: every dialog, menu and message box keeps what lies beneath
// it in one of these (a local one for a box that lives in one call, a screen's
// own for a dialog that stays open across calls). Pointer drawing is the
// caller's: hide the pointer around save and restore as around any drawing.
#pragma once

#include <allegro.h>

class SavedArea
{
  public:
    SavedArea() = default;
    // Saves the rectangle at once.
    SavedArea(int x, int y, int w, int h) { save(x, y, w, h); }
    // Puts the rectangle back (as restore does); but while an exception passes
    // (the input ended while the dialog waited) it only releases it, leaving the
    // screen as it stands for whoever catches it to look at.
    ~SavedArea();
    SavedArea(const SavedArea &) = delete;
    SavedArea &operator=(const SavedArea &) = delete;

    // Saves the screen's rectangle at (x, y), w x h, replacing one saved before
    // (blit clips it at the screen's edges on the way in and out alike).
    // Nothing is held when there is no memory for it.
    void save(int x, int y, int w, int h);
    // Puts the saved rectangle back on the screen and keeps it.
    void put_back() const;
    // Puts it back and releases it; nothing when none is held.
    void restore();
    // Releases it without putting it back.
    void drop();
    bool held() const { return bmp_ != nullptr; }

  private:
    BITMAP *bmp_ = nullptr;
    int x_ = 0, y_ = 0;
    int exceptions_ = 0; // exceptions in flight when it was saved
};
