/*
 * Owns a node's list of tween sequences and the handle of the one still open for new steps.
 * GetSequence reuses the open sequence or makes another through CreateSequence, which also lists
 * it. The stop methods go through DestroySequence, so killing, unlisting and clearing the open
 * handle stay together.
 */
#include "framework/Tweener.h"

#include <algorithm>

engine::Tween Tweener::CreateSequence() {
    // Finished sequences are inert; drop them instead of growing the list.
    if (sequences.size() == sequences.capacity())
        sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                       [](const engine::Tween& s) { return !s.IsActive(); }),
                        sequences.end());
    sequence = engine::Tweens::Sequence();
    sequence.SetTarget(this);
    sequences.push_back(sequence);
    return sequence;
}

engine::Tween Tweener::GetSequence() {
    if (!sequence.IsActive()) CreateSequence();
    return sequence;
}

bool Tweener::DestroySequence(engine::Tween s) {
    s.Kill();
    // Looked up after Kill, because a kill callback may change the list and make an earlier
    // iterator invalid.
    auto it = std::find(sequences.begin(), sequences.end(), s);
    if (it == sequences.end()) return false;
    sequences.erase(it);
    if (sequence == s) sequence = engine::Tween();
    return true;
}

void Tweener::StopTweens(bool reset) {
    static constexpr engine::TweenId kKeep = engine::HashId(kButtonAnimation);
    for (size_t i = sequences.size(); i-- > 0;) {
        if (i >= sequences.size()) continue;  // a kill callback may have shortened the list
        // Copied, since DestroySequence erases the list element.
        engine::Tween s = sequences[i];
        if (reset || s.Id() != kKeep) DestroySequence(s);
    }
    // Reaches tweens that target this node but are not in the list. Without `reset` this is
    // skipped, so button animations survive.
    if (reset) engine::Tweens::KillByTarget(this);
}

void Tweener::PauseTweens() {
    for (size_t i = sequences.size(); i-- > 0;) PauseSequence(sequences[i]);
}

void Tweener::ResumeTweens() {
    for (size_t i = sequences.size(); i-- > 0;) ResumeSequence(sequences[i]);
}

void Tweener::StopTween(std::string_view name) {
    const engine::TweenId id = engine::HashId(name);
    for (size_t i = sequences.size(); i-- > 0;) {
        if (i >= sequences.size()) continue;
        engine::Tween s = sequences[i];
        if (s.Id() == id) DestroySequence(s);
    }
}

engine::Tween Tweener::GetTween(std::string_view name) {
    const engine::TweenId id = engine::HashId(name);
    // Walks from the newest back, so the latest playing sequence wins when several share a name.
    for (size_t i = sequences.size(); i-- > 0;)
        if (sequences[i].Id() == id && sequences[i].IsPlaying()) return sequences[i];
    return {};
}
