// frm1: undo and redo on the map screen (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z), over
// the history of model/history. After a step the screen is laid out and drawn
// again as after any other screen, with the selection, the view, the block and
// the current tile kept inside what the state now holds. Called by the key loop.
#include <algorithm>

#include "model/history.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"

namespace
{

enum { MOD_CTRL = 1, MOD_SHIFT = 2 };

int mods_now()
{
    int m = 0;
    if (plat_key(KEY_LCONTROL) || plat_key(KEY_RCONTROL))
        m |= MOD_CTRL;
    if (plat_key(KEY_LSHIFT) || plat_key(KEY_RSHIFT))
        m |= MOD_SHIFT;
    return m;
}

// A smaller map or a smaller set after the step: the selection and the view
// inside the map, the block dropped when it no longer fits, the current tile
// one of the set.
void keep_valid()
{
    xchosen = std::clamp(xchosen, 0, mapsize_x - 1);
    ychosen = std::clamp(ychosen, 0, mapsize_y - 1);
    curmap_x = std::clamp(curmap_x, 1, mapsize_x);
    curmap_y = std::clamp(curmap_y, 1, mapsize_y);
    if (highlight == -1 && (highlight_x2 >= mapsize_x || highlight_y2 >= mapsize_y))
        highlight = 0;
    curtile = std::clamp(curtile, 1, numtiles);
}

void after_step(int parts)
{
    if (parts == 0)
        return; // nothing to undo or redo
    if (parts < 0) {
        msg_box("Not Enough Memory!", "Ok", "");
    } else if (parts & PART_PALETTE) {
        plat_set_pallete(global_pal);
    }
    keep_valid();
    frm1_init();
    frm1_redraw();
}

} // namespace

int frm1_history_mods()
{
    return mods_now();
}

bool frm1_history_key(int keycode, int mods_at_press)
{
    const int mods = mods_at_press | mods_now();
    if (!(mods & MOD_CTRL) || (keycode != KEY_Z && keycode != KEY_Y))
        return false;
    if (keycode == KEY_Z && !(mods & MOD_SHIFT))
        frm1_undo();
    else
        frm1_redo();
    return true;
}

void frm1_undo()
{
    after_step(history_undo());
}

void frm1_redo()
{
    after_step(history_redo());
}
