/*
 * Turns the stage records of the counter's level into pooled plates, one index at a time.
 * Generator calls Create, which checks State and hands each record to CreatePlate; that places the
 * plate, attaches a decoration from the matching pool and passes moving plates to DelayMove.
 * `position.z` and `index` carry the progress between calls, the first measured against the
 * look-ahead and the second against the number of records. Reset rewinds both.
 */
#include "gameplay/Generators/Plate.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "framework/Math.h"
#include "framework/NodeAccess.h"
#include "framework/Pool.h"
#include "framework/Tweens.h"
#include "gameplay/Challenges/ChallengeStageData.h"
#include "gameplay/ControllerChallenges.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/MainCamera.h"
#include "gameplay/Plate.h"

namespace Generators {

namespace {
// Level 0 stands in when there is no controller or counter, so a stage can still be looked up.
int32_t Level(const Controller* c) {
    return c && c->counter ? c->counter->values.level : 0;
}

// A decoration from `pool`, made a child of the plate at `local` in the plate's space.
Node* Attach(Pool* pool, ::Plate* plate, engine::Vec3 local) {
    Node* d = pool ? pool->Create() : nullptr;
    if (!d) return nullptr;
    Node_Misc::SetParent(d, plate, false);
    Node_Position::SetPosition(d, local);
    return d;
}
}  // namespace

ChallengeStageData* Plate::GetCurrentStage() {
    if (!controller || !controller->controllers.challenges) return nullptr;
    return &controller->controllers.challenges->GetStageData(Level(controller));
}

int32_t Plate::GetTotalPlate() {
    ChallengeStageData* stage = GetCurrentStage();
    return stage ? static_cast<int32_t>(stage->platePositions.size()) : 0;
}

// The index test ends building at the last record, however far the look-ahead reaches beyond it.
bool Plate::State() {
    return Components::State() && index < GetTotalPlate();
}

// The look-ahead is checked once, before the loop, so a row may run past it. For static, MOVE,
// MOVE, static, the first call lays one plate and the next lays three, stopping after the static
// one. The index advances even if the pool gave no plate, which keeps UpdateComponents from
// repeating a record.
bool Plate::Create() {
    if (!State()) return false;
    // A moving plate is always followed by its neighbours up to the next static one, so a row
    // of sliding plates never shows half-built.
    const int32_t total = GetTotalPlate();
    while (index < total) {
        const PlatePosition built = CreatePlate(index);
        ++index;
        if (built.actionType != PlateActionType::MOVE) break;
    }
    return true;
}

PlatePosition Plate::CreatePlate(int32_t i) {
    ChallengeStageData* stage = GetCurrentStage();
    if (!stage || i < 0 || i >= static_cast<int32_t>(stage->platePositions.size())) return {};
    const PlatePosition& record = stage->platePositions[static_cast<size_t>(i)];
    // Set before the pool is asked, so the look-ahead moves on even when no plate can be had.
    position.z = record.position.z;

    Elements* elements = controller ? controller->elements : nullptr;
    ::Plate* plate = elements && elements->plate ? elements->plate->Create<::Plate>() : nullptr;
    if (!plate) return record;

    // Comes before the settings below, so that they are applied on top of the reset state of a
    // reused plate.
    plate->Reset();
    plate->SetIndex(i);
    plate->duration = generator ? generator->GetBeatTime() : 60.0f / Generator::kDefaultBpm;
    plate->platePosition = record;
    Node_Position::SetPosition(plate, record.position);
    plate->SetScale(kPlateSize, true);

    // `elements` needs no check from here on: a plate was obtained, so it is not null. The single
    // decoration pools may be null, and Attach then adds nothing.
    switch (record.decorationType) {
        case DecorationType::SPIKE: {
            // Up to and including level 10 the spike sits at x -1 or 1; from level 11 it can land
            // anywhere between them.
            const float x = Level(controller) <= kSpikeLevel ? (Math::Random(0, 1) == 0 ? -1.0f : 1.0f)
                                                             : Math::Random(-1.0f, 1.0f);
            Attach(elements->obstacle, plate, {x, 0, 0});
            break;
        }
        case DecorationType::POINT:
            Attach(elements->point, plate, {Math::Random(-0.5f, 0.5f), 0.1f, 0});
            break;
        case DecorationType::COLOR:
            Attach(elements->color, plate, {Math::Random(-0.5f, 0.5f), 0.1f, 0});
            break;
        case DecorationType::COIN:
            Attach(elements->coin, plate, {Math::Random(-0.5f, 0.5f), 0.3f, 0});
            break;
        case DecorationType::NONE:
            break;
    }

    if (record.actionType == PlateActionType::MOVE) DelayMove(plate, record);

    // Runs after the common kPlateSize, so the first and last plates override it and STACK plates
    // keep it.
    switch (record.plateType) {
        case PlateType::END_STAGE:
            plate->SetScale(kStageSize, true);
            Attach(elements->plateDecoration1, plate, {0, 0, 0});
            break;
        case PlateType::BEGIN_STAGE:
            plate->SetScale(kStageSize, false);
            break;
        case PlateType::STACK:
            break;
    }
    return record;
}

// Two stages: a delay, then a callback that starts the looping slide. The callback runs later, so
// it captures plain copies of the numbers and not the record. A plate at x 1 with distanceMoveX -2
// slides to -1 and back, with y and z unchanged. Both stages carry kMoveName, so one name finds
// the motion whether it is still waiting or already sliding.
void Plate::DelayMove(::Plate* element, const PlatePosition& record) {
    if (!element) return;
    const float x = record.position.x + record.distanceMoveX;
    const float y = record.position.y;
    const float z = record.position.z;
    const float time = record.duration;
    // A slide of no length would loop without end inside one tween step.
    if (time <= 0) return;
    // A negative delay counts as none.
    Delay(element, record.delay > 0 ? record.delay : 0);
    Finish(element, [element, x, y, z, time] {
        element->Sequence();
        Move(element, time, x, y, z).SetEase(engine::Ease::InOutSine);
        Loops(element, engine::LoopType::Yoyo);
        Name(element, ::Plate::kMoveName);
        Sequence(element);
    });
    Name(element, ::Plate::kMoveName);
    Sequence(element);
}

// The counter must already hold the level about to be played, because GetTotalPlate picks the
// stage by it and the result becomes the new progress total. Without a controller only the
// builder's own progress is rewound.
void Plate::Reset() {
    index = 0;
    position = {0, -0.4f, 0};
    currentPosition.position.x = 0;
    currentPosition.position.z = 0;
    if (!controller) return;
    if (controller->counter) controller->counter->ResetLevelProgress(GetTotalPlate());
    if (auto* camera = controller->cameras.main) camera->UpdateColor();
}

}  // namespace Generators
