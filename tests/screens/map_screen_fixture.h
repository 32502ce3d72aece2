// The map screen as it stands when its loop starts, for tests that drive it
// pass by pass with a script.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

class MapScreenTest : public ::testing::Test
{
  protected:
    std::string dir; // the start-up directory, a new temporary one

    void SetUp() override
    {
        dir = start_editor_in_temp_dir();
        grid = 1;
        frm1_init();
        clear_all_cells();
        frm1_draw();
        xchosen = ychosen = 0;
        highlight = 0;
        frm1_edit_reset();
    }
    void TearDown() override { frm1_close(); }

    // Passes of the main loop until the script runs out or quitting is confirmed.
    static void run()
    {
        try {
            while (!frm1_quitflag) {
                plat_poll();
                frm1_pass();
            }
        } catch (const ScriptExhausted &) {
        }
    }
};
