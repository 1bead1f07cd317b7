// The suit assembled from its sprites in one of the eleven poses, with the gun
// and the marked point of one weapon mount.
#include "editor.h"
#include "platform.h"

// Finds a screen point for each of a pose's eight groups, draws their sprites there and marks the
// mount with a cross. The points form a chain: the base carries the body and legs, the body
// carries the arms and booster, and the right arm carries the weapon and right shoulder. Each must
// be placed before what hangs from it. Bone offsets come from DefinitionTable and the pose's own
// offsets from PoseTable, whose gun sprites each drawing rewrites. Pose 0 also records three
// joints in LastPoseJoints.
enum {
    BONE_BASE = 0,
    BONE_LEFT_ARM = 1,
    BONE_LEFT_LEG = 2,
    BONE_BODY = 3,
    BONE_BOOSTER = 4,
    BONE_RIGHT_LEG = 5,
    BONE_WEAPON = 6,
    BONE_RIGHT_ARM = 7,
    BONE_RIGHT_SHOULDER = 8,
};
// Group g of a pose belongs to bone g + 1.
enum {
    GROUP_LEFT_ARM = BONE_LEFT_ARM - 1,
    GROUP_LEFT_LEG = BONE_LEFT_LEG - 1,
    GROUP_BODY = BONE_BODY - 1,
    GROUP_BOOSTER = BONE_BOOSTER - 1,
    GROUP_RIGHT_LEG = BONE_RIGHT_LEG - 1,
    GROUP_WEAPON = BONE_WEAPON - 1,
    GROUP_RIGHT_ARM = BONE_RIGHT_ARM - 1,
    GROUP_RIGHT_SHOULDER = BONE_RIGHT_SHOULDER - 1,
};
enum { JOINT_BASE = 0, JOINT_BODY = 1, JOINT_RIGHT_ARM = 2 };
// Guns 0 to 9 use sprites 10 to 19. The eleventh pose draws sprite 19 alone and has no gun, so the
// gun update covers only the first ten poses.
enum { NO_SPRITE = -1, FIRST_GUN_SPRITE = 10, GUN_COUNT = 10, POSES_WITH_GUN = 10 };
enum { GUN = NO_SPRITE }; // the weapon group's sprite, until a drawing sets it
enum { WALK_FIRST_POSE = 1, WALK_PASSES_PER_POSE = 10 };

// Each group: sprite (-1 draws nothing), x offset, y offset, angle in degrees.
int32_t PoseTable[POSE_COUNT][POSE_GROUP_COUNT][4] = {
    {{16, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {6, 0, 0, 0},
     {3, 0, 0, 0}, {GUN, 0, 0, 0}, {0, 0, 0, 0}, {4, 0, 0, 0}},
    {{-1, 0, 0, 0}, {2, -4, 0, 0}, {1, 0, 0, 0}, {-1, 0, 0, 0},
     {3, 8, 0, 0}, {GUN, 0, 0, 0}, {0, -2, 1, 0}, {4, 1, 0, 0}},
    {{-1, 0, 0, 0}, {2, 2, -6, 0}, {1, 0, -2, 0}, {-1, 0, 0, 0},
     {3, 2, 0, 0}, {GUN, 0, 0, 0}, {0, 0, 5, 0}, {4, 0, -1, 0}},
    {{-1, 0, 0, 0}, {2, 8, 0, 0}, {1, 0, 0, 0}, {-1, 0, 0, 0},
     {3, -4, 0, 0}, {GUN, 0, 0, 0}, {0, 1, 0, 0}, {4, -1, 0, 0}},
    {{-1, 0, 0, 0}, {2, 2, 0, 0}, {1, 0, -2, 0}, {-1, 0, 0, 0},
     {3, 2, -6, 0}, {GUN, 0, 0, 0}, {0, -1, 4, 0}, {4, 0, -1, 0}},
    {{7, 20, 16, 0}, {2, -4, 0, 0}, {18, -1, -1, 23}, {-1, 0, 0, 0},
     {3, 8, 0, 0}, {GUN, 0, 0, 90}, {0, -2, 5, 90}, {4, 6, -2, 0}},
    {{-1, 0, 0, 0}, {2, 8, 0, 0}, {1, -2, 4, 23}, {-1, 0, 0, 0},
     {3, -4, 0, 0}, {GUN, 0, 0, 0}, {0, 3, 0, 0}, {4, -1, 0, 0}},
    {{16, 17, -2, 0}, {2, 9, 0, 0}, {18, 1, -1, 23}, {-1, 0, 0, 0},
     {3, -3, 0, 0}, {GUN, 0, 0, 0}, {0, -9, 0, 0}, {4, -1, 0, 0}},
    {{-1, 0, 0, 0}, {8, 7, -4, 30}, {1, 0, 0, 0}, {-1, 0, 0, 0},
     {9, 0, -1, 20}, {GUN, 0, 0, 0}, {0, 0, 5, 0}, {4, 0, -1, 0}},
    {{-1, 0, 0, 0}, {8, 5, 1, 0}, {1, 0, 0, 0}, {-1, 0, 0, 0},
     {9, -2, -2, 330}, {GUN, 0, 0, 0}, {0, 1, 2, 0}, {4, -1, 0, 0}},
    {{-1, 0, 0, 0}, {-1, 0, 0, 0}, {19, 0, 0, 0}, {-1, 0, 0, 0},
     {-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}},
};
// Screen positions of the base, body and right arm joints from the latest drawing of pose 0. Other
// poses leave them alone.
int32_t LastPoseJoints[3][2];

// Reads just two adjacent values, so it takes a bone's row as well as a pointer to the x inside a
// longer group or weapon row.
static void AddOffset(int32_t point[2], const int32_t offset[2]) {
    point[0] = WrappingSum(point[0], offset[0]);
    point[1] = WrappingSum(point[1], offset[1]);
}

// point := from + bone + the group's own offset.
static void PlaceOnJoint(int32_t point[2], const int32_t from[2], const int32_t bone[2],
                         const int32_t group[4]) {
    point[0] = WrappingSum(WrappingSum(from[0], bone[0]), group[GROUP_X]);
    point[1] = WrappingSum(WrappingSum(from[1], bone[1]), group[GROUP_Y]);
}

// point := from + (bone + the group's own offset) turned by turn degrees.
static void PlaceTurned(int32_t point[2], const int32_t from[2], const int32_t bone[2],
                        const int32_t group[4], int32_t turn) {
    // The result comes back in the shared RotatedOffset and must be read before the next rotation.
    RotateOffset(WrappingSum(bone[0], group[GROUP_X]), WrappingSum(bone[1], group[GROUP_Y]), turn);
    point[0] = WrappingSum(from[0], RotatedOffset[0]);
    point[1] = WrappingSum(from[1], RotatedOffset[1]);
}

// Integer division holds each pose for ten passes: passes 0 to 9 give pose 1, and pass 25 gives
// pose 3.
int WalkingPose(int pass) { return pass / WALK_PASSES_PER_POSE + WALK_FIRST_POSE; }

int DrawSuit(int x, int y, int pose, int mount) {
    // Both numbers index tables below, so a bad one draws nothing.
    if (pose < 0 || pose >= POSE_COUNT || mount < 0 || mount >= MOUNT_COUNT) return 0;
    int32_t(*bones)[VALUE_COUNT] = DefinitionTable[SECTION_BONES];
    const int32_t* weapon = DefinitionTable[SECTION_WEAPONS][mount];
    int32_t(*groups)[4] = PoseTable[pose];

    int32_t gun = weapon[MOUNT_GUN];
    // Gun 3 becomes sprite 13. A number outside 0 to 9 becomes -1, which the drawing loop skips
    // while the rest of the suit is still drawn.
    int32_t gunSprite = gun >= 0 && gun < GUN_COUNT ? FIRST_GUN_SPRITE + gun : NO_SPRITE;
    // PoseTable is shared, so the gun of the last mount drawn stays in it until the next call.
    for (int withGun = 0; withGun < POSES_WITH_GUN; withGun++)
        PoseTable[withGun][GROUP_WEAPON][GROUP_SPRITE] = gunSprite;

    int32_t base[2] = {x, y};
    AddOffset(base, bones[BONE_BASE]);
    int32_t body[2] = {base[0], base[1]};
    AddOffset(body, bones[BONE_BODY]);
    // Recorded before the pose's body offset is added and without any turn, so these joints depend
    // only on the position passed in and the bones.
    if (pose == 0) {
        LastPoseJoints[JOINT_BASE][0] = base[0];
        LastPoseJoints[JOINT_BASE][1] = base[1];
        LastPoseJoints[JOINT_BODY][0] = body[0];
        LastPoseJoints[JOINT_BODY][1] = body[1];
        LastPoseJoints[JOINT_RIGHT_ARM][0] = WrappingSum(body[0], bones[BONE_RIGHT_ARM][0]);
        LastPoseJoints[JOINT_RIGHT_ARM][1] = WrappingSum(body[1], bones[BONE_RIGHT_ARM][1]);
    }
    // From here on the body point includes the pose's shift, and the arms and booster move with
    // it.
    AddOffset(body, &groups[GROUP_BODY][GROUP_X]);
    int32_t turn = groups[GROUP_BODY][GROUP_ANGLE];

    int32_t points[POSE_GROUP_COUNT][2];
    // Points into the array, so it is valid to read only after the right arm is placed on the next
    // line.
    const int32_t* rightArm = points[GROUP_RIGHT_ARM];
    PlaceTurned(points[GROUP_RIGHT_ARM], body, bones[BONE_RIGHT_ARM], groups[GROUP_RIGHT_ARM], turn);
    PlaceTurned(points[GROUP_LEFT_ARM], body, bones[BONE_LEFT_ARM], groups[GROUP_LEFT_ARM], turn);
    // Legs hang from the base and ignore the body's shift and turn. In pose 5 the body leans 23
    // degrees, which moves the arms and booster but not the legs.
    PlaceOnJoint(points[GROUP_LEFT_LEG], base, bones[BONE_LEFT_LEG], groups[GROUP_LEFT_LEG]);
    points[GROUP_BODY][0] = body[0];
    points[GROUP_BODY][1] = body[1];
    PlaceTurned(points[GROUP_BOOSTER], body, bones[BONE_BOOSTER], groups[GROUP_BOOSTER], turn);
    PlaceOnJoint(points[GROUP_RIGHT_LEG], base, bones[BONE_RIGHT_LEG], groups[GROUP_RIGHT_LEG]);
    // The weapon and shoulder follow the right arm's point but not its angle; a turned gun needs
    // its own angle, such as the 90 in pose 5.
    PlaceOnJoint(points[GROUP_WEAPON], rightArm, bones[BONE_WEAPON], groups[GROUP_WEAPON]);
    PlaceOnJoint(points[GROUP_RIGHT_SHOULDER], rightArm, bones[BONE_RIGHT_SHOULDER],
                 groups[GROUP_RIGHT_SHOULDER]);

    // Group order is also the drawing order: the left arm goes first and the right shoulder last,
    // over the others.
    for (int group = 0; group < POSE_GROUP_COUNT; group++) {
        int32_t sprite = groups[group][GROUP_SPRITE];
        if (sprite < 0 || sprite >= SPRITE_COUNT) continue;
        const int32_t* rect = DefinitionTable[SECTION_SPRITES][sprite];
        // The sprite's stored centre is laid on the group's point and is the pivot of the turn.
        // Table angles are degrees, while the call takes radians.
        GfxBlitRotated(points[group][0], points[group][1], rect[RECT_CENTRE_X], rect[RECT_CENTRE_Y],
                       1.0, groups[group][GROUP_ANGLE] * DegreeToRadian, ImageTable[sprite], 1, 0);
    }

    // The mount's offset is measured from the posed right arm, not from the gun, and the cross is
    // drawn even when there is no gun sprite. Coming last, it lies over the suit.
    int32_t mountPoint[2] = {rightArm[0], rightArm[1]};
    AddOffset(mountPoint, &weapon[MOUNT_X]);
    DrawCross(mountPoint[0], mountPoint[1], ImageTable[COLOUR_YELLOW]);
    return 0;
}
