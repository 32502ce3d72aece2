// frm1: edges mode (U). While it is on, the map screen's paints, fills,
// replaces and clears make the touched cells members of the edge set that
// starts at curtile (or take them out), then draw the members around them by
// the set's rule (model/edges). Called by the key table (frm1.cpp) and by the
// map screen's editing (frm1_edit.cpp).
#include <string>

#include "model/edges.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"

namespace
{

bool set_fits(int count)
{
    return curtile >= 1 && curtile + count - 1 <= numtiles;
}

void refuse(int count)
{
    std::string text = "Edge Set Of " + std::to_string(count) + " Runs Past The Last Tile!";
    msg_box(text.c_str(), "Ok", "");
}

} // namespace

int frm1_edges()
{
    return frm1_mode == FRM1_EDGES16 ? EDGES_16 : frm1_mode == FRM1_EDGES47 ? EDGES_47 : 0;
}

void frm1_toggleedges()
{
    const int next = frm1_edges() == 0 ? EDGES_16 : frm1_edges() == EDGES_16 ? EDGES_47 : 0;
    if (next && !set_fits(next)) {
        frm1_set_mode(FRM1_NORMAL);
        refuse(next);
    } else {
        frm1_set_mode(next == EDGES_16   ? FRM1_EDGES16
                      : next == EDGES_47 ? FRM1_EDGES47
                                         : FRM1_NORMAL);
    }
    frm1_redraw();
}

bool frm1_edges_ready()
{
    const int count = frm1_edges();
    if (!count || set_fits(count))
        return true;
    frm1_set_mode(FRM1_NORMAL);
    refuse(count);
    frm1_redraw();
    return false;
}

void frm1_edges_grow(int &x1, int &y1, int &x2, int &y2)
{
    if (!frm1_edges())
        return;
    EdgeCells touched{x1, y1, x2, y2, nullptr};
    edges_reach(touched, x1, y1, x2, y2);
}

void frm1_edges_after(const EdgeCells &touched)
{
    if (frm1_edges())
        edges_redraw(curdepth, curtile, frm1_edges(), touched);
}
