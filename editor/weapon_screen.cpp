// The weapons screen: each mount's weapon type and hidden flag, with help for
// the type under the pointer and the suit walking with that mount's gun.
#include "editor.h"
#include "platform.h"

// Stays in its loop until the exit row, a right click or a cleared RunFlag, always returning -1.
// Each pass draws the mounts from DefinitionTable, adds help and a walking suit for the mount
// under the pointer, shows the frame and then handles a click. Changes are written straight back
// to the table, so the next pass shows them. The pass counter only drives the walk.
enum {
    TYPE_X = 70,
    FLAG_X = 210,
    ROW_EXIT = MOUNT_COUNT,
    FLAG_COLUMN_X = 200,
    PREVIEW_X = VIEW_CENTRE,
    PREVIEW_Y = 230,
};

static const char* const MountLabels[MOUNT_COUNT] = {
    "武器設定１", "武器設定２", "武器設定３", "武器設定４", "武器設定５",
};

struct WeaponHelp {
    const char* firstLine;
    const char* secondLine; // null for a one-line help
};
// Indexed by weapon type, so the order must match that of WeaponTypeNames.
static const WeaponHelp WeaponHelps[WEAPON_TYPE_COUNT] = {
    {"弾数制限ナシの武器", nullptr},
    {"近距離専用。連射がきかない", nullptr},
    {"誘導性能を持ったバズーカ弾のような感じ。", "弾数制限あり"},
    {"貫通兵器。", "弾数制限はないが連続使用するとオーバーヒートする。"},
    {"超破壊力の火炎弾。隠し武器設定推奨。", nullptr},
    {"３方向に同時に射出するバルカン。", "連射性能はバルカンより劣る。"},
    {"火炎放射器", nullptr},
    {"前方に転がり爆発。爆風にも当たり判定あり", nullptr},
    {"上空に飛び破裂。破裂後のチャフに当たり判定あり", nullptr},
    {"溜め打ちするミサイル。", "誘導性能が良いが遅い。強いので隠し武器推奨"},
    {"最大４つのターゲットまで同時にロックオンし、", "直線追尾するレーザー。"},
    {"連射可能な貫通レーザー弾。", nullptr},
    {"時限式の空中機雷", nullptr},
    {"攻撃範囲の広い振り下ろし型のパンチ", nullptr},
};

// Guards both tables indexed by type, the names and the help, against a stored number outside
// them.
static bool KnownWeaponType(int32_t type) {
    return type >= 0 && type < WEAPON_TYPE_COUNT;
}

static void DrawMountRows(void) {
    for (int mount = 0; mount < MOUNT_COUNT; mount++) {
        const int32_t* weapon = DefinitionTable[SECTION_WEAPONS][mount];
        int rowY = RowTop(mount);
        int32_t type = weapon[MOUNT_TYPE];
        GfxPrintAt(TEXT_X, rowY, ImageTable[COLOUR_WHITE], "%s", MountLabels[mount]);
        // An unknown type leaves the name blank, but its row can still be clicked.
        GfxPrintAt(TYPE_X, rowY, ImageTable[COLOUR_WHITE], "%s", KnownWeaponType(type) ? WeaponTypeNames[type] : "");
        GfxPrintAt(FLAG_X, rowY, ImageTable[COLOUR_WHITE], "%s", weapon[MOUNT_HIDDEN] == 0 ? "通常" : "隠し");
    }
}

static void DrawHelpAndPreview(int mount, int counter) {
    int32_t type = DefinitionTable[SECTION_WEAPONS][mount][MOUNT_TYPE];
    // An unknown type has no help entry, and the preview is left out with it.
    if (!KnownWeaponType(type)) return;
    const WeaponHelp& help = WeaponHelps[type];
    GfxPrintAt(HELP_X, HELP_FIRST_Y, ImageTable[COLOUR_YELLOW], "%s", help.firstLine);
    if (help.secondLine) GfxPrintAt(HELP_X, HELP_FIRST_Y + ROW_HEIGHT, ImageTable[COLOUR_YELLOW], "%s", help.secondLine);
    DrawSuit(PREVIEW_X, PREVIEW_Y, WalkingPose(counter), mount);
}

// A click left of the flag column steps the type, on it toggles the flag.
static void ChangeMount(int mount, int x) {
    // The flag swaps 0 and 1. The type wraps from 13 to 0, and stepping also brings unknown types
    // into range: 20 becomes 21 % 14 = 7, while -3 climbs to 0 in three clicks.
    int32_t* weapon = DefinitionTable[SECTION_WEAPONS][mount];
    if (x >= FLAG_COLUMN_X)
        weapon[MOUNT_HIDDEN] = WrappingDifference(1, weapon[MOUNT_HIDDEN]);
    else
        weapon[MOUNT_TYPE] = WrappingSum(weapon[MOUNT_TYPE], 1) % WEAPON_TYPE_COUNT;
}

int WeaponScreen(void) {
    int counter = 0;
    while (RunFlag != 0) {
        // Wrapping restarts the walk; the count goes on even while no preview is drawn.
        counter = (counter + 1) % WALK_PASSES;
        GfxClearTarget();
        DrawPanel(0, LEFT_PANEL_WIDTH, TEXT_X, "武器設定");
        DrawMountRows();
        DrawExit(TEXT_X, RowTop(ROW_EXIT));

        int x, y;
        InputGetMousePos(&x, &y);
        int row = RowAt(y);
        if (row >= 0 && row < MOUNT_COUNT) DrawHelpAndPreview(row, counter);

        FrameStep();
        KeyboardStep();
        int buttons = InputGetMouseButtons();
        if (buttons & INPUT_MOUSE_RIGHT) return -1;
        // The range takes in the exit row, which must be handled before ChangeMount because it is
        // no mount.
        if ((buttons & INPUT_MOUSE_LEFT) && OnRows(y, 0, ROW_EXIT + 1)) {
            if (row == ROW_EXIT) {
                WaitForLeftRelease();
                return -1;
            }
            ChangeMount(row, x);
            // Makes one press one step; otherwise a held button would change the mount on every
            // pass.
            WaitForLeftRelease();
        }
    }
    WaitForLeftRelease();
    return -1;
}
