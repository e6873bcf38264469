/*
 * Takes a scene's behaviours from waking and starting through per-step hooks and timed operations
 * to destruction, and replaces the scene's content on a load. Step splits a frame into StepOnce
 * calls, which run starts, fixed steps, updates, due operations and late updates, then free what
 * was doomed and perform a pending load. Lists hold raw pointers, so Destroy only marks and
 * queues, while EndOfFrame runs the last hooks, purges the lists and frees. passDepth_ tells the
 * purge that a list is being walked by index and must not shift.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/NamedRegistry.h"
#include "engine/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace vx {

namespace {
Scene* g_current = nullptr;
// Slack for rounding in summed frame times: an operation due at 1.0 still runs when the clock
// reads 0.9999995.
constexpr double kDueEpsilon = 1e-6;
constexpr std::string_view kDefaultTag = "Untagged";  // what every object starts with
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) { g_current = this; }

Scene::~Scene() {
    // Behaviours may talk to systems in OnDestroy: objects go first, systems after.
    for (GameObject* root : GetRootObjects()) MarkDestroying(root), destroyQueue_.push_back(root);
    EndOfFrame();
    objects_.clear();
    tagCounts_.clear();
    systems_.clear();
    // Another scene may have become current since, and it must stay current.
    if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() { return g_current; }

void Scene::MakeCurrent() { g_current = this; }
void Scene::ClearCurrent() { g_current = nullptr; }

uint32_t Scene::NewChangeSlot() {
    // Slot 0 is a placeholder that is never handed out: the first call returns 1, and
    // FreeChangeSlot ignores 0.
    if (changeSlots_.empty()) changeSlots_.push_back(0);
    if (!freeChangeSlots_.empty()) {
        const uint32_t slot = freeChangeSlots_.back();
        freeChangeSlots_.pop_back();
        // RaiseChanges checks only the range, so bits may have been raised on this slot after it
        // was freed.
        changeSlots_[slot] = 0;
        return slot;
    }
    changeSlots_.push_back(0);
    return static_cast<uint32_t>(changeSlots_.size() - 1);
}

void Scene::FreeChangeSlot(uint32_t slot) {
    if (slot == 0 || slot >= changeSlots_.size()) return;
    changeSlots_[slot] = 0;
    freeChangeSlots_.push_back(slot);
}

uint8_t Scene::TakeChanges(uint32_t slot) {
    if (slot >= changeSlots_.size()) return 0;
    std::atomic_ref<uint8_t> flags(changeSlots_[slot]);
    // Reading and clearing are one atomic step, so a bit raised by another thread at the same
    // moment is not lost. Relaxed order covers the bits alone and does not publish other data the
    // raising thread wrote.
    return flags.exchange(0, std::memory_order_relaxed);
}

void Scene::TakeAllChanges(std::vector<uint8_t>& out) {
    // These are plain reads and writes, so no other thread may raise or take changes meanwhile.
    // out[i] belongs to slot i.
    out.assign(changeSlots_.begin(), changeSlots_.end());
    std::fill(changeSlots_.begin(), changeSlots_.end(), uint8_t{0});
}

void Scene::RaiseChanges(uint32_t slot, uint8_t bits) {
    if (slot >= changeSlots_.size()) return;
    // Most changes find their bits raised already (a soldier moves several times a frame).
    std::atomic_ref<uint8_t> flags(changeSlots_[slot]);
    // With flags 01 and bits 11 one bit is still missing, so the write happens; with flags 11 the
    // shared cache line is only read.
    if ((flags.load(std::memory_order_relaxed) & bits) != bits) flags.fetch_or(bits, std::memory_order_relaxed);
}

// --- objects ----------------------------------------------------------------------------------

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* o = owned.get();
    // The size before the push is the index the object will occupy. EndOfFrame uses it to remove
    // the object without a search.
    o->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) o->GetTransform().SetParent(&parent->GetTransform(), false);
    return o;
}

// Marks the whole subtree at once, so hook passes and later Destroy calls skip the descendants
// although only the top object is queued.
void Scene::MarkDestroying(GameObject* o) {
    o->destroying_ = true;
    for (auto& b : o->behaviours_) b->destroying_ = true;
    for (Transform* c : o->transform_.children_) MarkDestroying(c->object_);
}

void Scene::Destroy(GameObject* o) {
    if (!o || o->destroying_) return;
    MarkDestroying(o);
    destroyQueue_.push_back(o);
}

void Scene::Destroy(Behaviour* b) {
    if (!b || b->destroying_) return;
    b->destroying_ = true;
    destroyBehaviourQueue_.push_back(b);
}

// The subtree is freed before this returns, so raw pointers into it are dead afterwards. An object
// already queued by Destroy is accepted too.
void Scene::DestroyImmediate(GameObject* o) {
    if (!o) return;
    if (!o->destroying_) MarkDestroying(o);
    DestroyNow(o);
}

void Scene::KeepAcrossLoads(GameObject* o) {
    if (!o) return;
    // LoadNow reads the flag on roots only, so keeping a child means keeping its whole tree.
    o->GetTransform().GetRoot()->object_->keepAcrossLoads_ = true;
}

std::vector<GameObject*> Scene::GetRootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform_.parent_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::GetAllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) out.push_back(o.get());
    return out;
}

GameObject* Scene::Find(std::string_view name) const {
    size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        // For "Base/Gate/Lock" the head is "Base", and the root's transform is asked for
        // "Gate/Lock". A root that lacks the path, or whose match is inactive, does not end the
        // search: the next root of that name is tried.
        std::string_view head = name.substr(0, slash);
        for (auto& o : objects_) {
            if (o->transform_.parent_ || o->destroying_ || o->name_ != head) continue;
            if (Transform* t = o->transform_.Find(name.substr(slash + 1)); t && t->object_->IsActiveInHierarchy())
                return t->object_;
        }
        return nullptr;
    }
    for (auto& o : objects_)
        if (!o->destroying_ && o->name_ == name && o->IsActiveInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroying_ && o->name_ == name) return o.get();
    return nullptr;
}

void Scene::CountTag(const std::string& tag, int delta) {
    // The default tag is not counted; AnyTagged answers it from whether the scene holds objects at
    // all.
    if (tag == kDefaultTag) return;
    for (auto& [name, count] : tagCounts_)
        if (name == tag) {
            count += delta;
            return;
        }
    tagCounts_.emplace_back(tag, delta);
}

// A quick filter before a full scan. Counts still include inactive objects and doomed ones that
// EndOfFrame has not freed, so the finders must check each object after a true result. Entries
// that fall to zero stay listed, hence the test of the count.
bool Scene::AnyTagged(std::string_view tag) const {
    if (tag == kDefaultTag) return !objects_.empty();
    for (const auto& [name, count] : tagCounts_)
        if (name == tag) return count > 0;
    return false;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    if (!AnyTagged(tag)) return nullptr;
    for (auto& o : objects_)
        if (!o->destroying_ && o->tag_ == tag && o->IsActiveInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (!AnyTagged(tag)) return out;
    for (auto& o : objects_)
        if (!o->destroying_ && o->tag_ == tag && o->IsActiveInHierarchy()) out.push_back(o.get());
    return out;
}

// --- systems ----------------------------------------------------------------------------------

void Scene::AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
    system->scene_ = this;
    systems_.push_back(SystemEntry{type, std::move(system)});
    // Lower orders run first, and the stable sort keeps systems of equal order in the sequence
    // they were added.
    std::stable_sort(systems_.begin(), systems_.end(), [](const SystemEntry& a, const SystemEntry& b) {
        return a.system->GetOrder() < b.system->GetOrder();
    });
}

// --- lifecycle --------------------------------------------------------------------------------

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene) { ++scene_.buildDepth_; }

Scene::BuildScope::~BuildScope() {
    // Scopes nest, and only the outermost one wakes what was built, so Awake can find objects
    // created later in the same build.
    if (--scene_.buildDepth_ > 0) return;
    // Awake may build further objects: take the list before walking it.
    std::vector<Behaviour*> list;
    list.swap(scene_.pendingAwake_);
    for (Behaviour* b : list) {
        if (b->destroying_ || b->awoken_) continue;
        // Behaviours on inactive objects stay asleep until OnHierarchyActiveChanged activates
        // them.
        if (b->object_->IsActiveInHierarchy()) scene_.Activate(*b);
    }
}

// During a build the behaviour waits in pendingAwake_; otherwise an active object's behaviour is
// woken before this returns.
void Scene::OnAttached(Behaviour& b) {
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(&b);
        return;
    }
    if (b.object_->IsActiveInHierarchy()) Activate(b);
}

void Scene::Activate(Behaviour& b) {
    if (!b.awoken_) {
        // Set before the call, so an Awake that switches its own object off and on does not run
        // twice. A disabled behaviour on an active object still gets its Awake.
        b.awoken_ = true;
        b.Awake();
    }
    // Awake may have disabled or destroyed the behaviour, so its state is read afresh.
    if (b.destroying_ || !b.enabled_ || !b.object_->IsActiveInHierarchy()) return;
    if (!b.enabledCalled_) {
        b.enabledCalled_ = true;
        b.OnEnable();
    }
    if (!b.started_) QueueStart(b);
}

void Scene::Deactivate(Behaviour& b) {
    // enabledCalled_ pairs the hooks: OnDisable runs only after an OnEnable, and once for each.
    if (!b.enabledCalled_) return;
    b.enabledCalled_ = false;
    b.OnDisable();
}

void Scene::OnHierarchyActiveChanged(GameObject& o, bool nowActive) {
    // Walked by index with the size read each time, because a hook may attach another behaviour
    // and move the vector's storage.
    for (size_t i = 0; i < o.behaviours_.size(); ++i) {
        Behaviour& b = *o.behaviours_[i];
        if (nowActive) {
            if (buildDepth_ > 0 && !b.awoken_) continue;  // the build's end wakes it
            Activate(b);
        } else {
            Deactivate(b);
        }
    }
    auto children = o.transform_.children_;  // hooks may re-parent
    // A child that is switched off itself was inactive before and stays so, and its subtree is
    // left alone.
    for (Transform* c : children)
        if (c->object_->activeSelf_) OnHierarchyActiveChanged(*c->object_, nowActive);
}

void Scene::QueueStart(Behaviour& b) {
    // Keeps a behaviour that is toggled several times before its start from being listed twice.
    if (b.startQueued_ || b.started_) return;
    b.startQueued_ = true;
    pendingStart_.push_back(&b);
}

void Scene::RunStarts() {
    PassGuard guard(passDepth_);
    // Index loop: Start may create objects whose Start runs in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (!b) continue;
        // Cleared before the skip below, or QueueStart would refuse the behaviour when it is
        // enabled later.
        b->startQueued_ = false;
        if (b->destroying_ || b->started_ || !b->IsActiveAndEnabled()) continue;  // re-queued on enable
        // Set before Start, so a Start that disables and re-enables its behaviour does not queue
        // it again.
        b->started_ = true;
        b->Start();
        // The behaviour joins all three lists whatever its class overrides; RunHook drops it from
        // a list once a call has shown the hook to be unused.
        fixed_.items.push_back(b);
        update_.items.push_back(b);
        late_.items.push_back(b);
        b->listedHooks_ = Behaviour::kAllHooks;
    }
    pendingStart_.clear();
}

void Scene::RunHook(HookList& list, uint8_t flag, void (Behaviour::*hook)()) {
    PassGuard guard(passDepth_);
    const size_t n = list.items.size();  // behaviours started during the pass wait for next frame
    // The behaviours (and their objects, read for the activity check) are spread over the heap:
    // fetch them a few entries ahead so the misses overlap.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            if (const Behaviour* ahead = list.items[i + kAhead]) __builtin_prefetch(ahead);
        if (i + kAhead / 2 < n)
            if (const Behaviour* near = list.items[i + kAhead / 2]) __builtin_prefetch(&near->object_->activeInHierarchy_);
        Behaviour* b = list.items[i];
        // A disabled behaviour keeps its entry and its place in the order, and is asked again on
        // the next pass.
        if (!b || b->destroying_ || !b->IsActiveAndEnabled()) continue;
        (b->*hook)();
        if (b->unusedHooks_ & flag) {  // the base hook ran: this class has nothing to do here
            // Blanked and not erased, because this loop goes by index. The dirty flag makes
            // EndOfFrame compact the list later.
            list.items[i] = nullptr;
            list.dirty = true;
            b->listedHooks_ &= static_cast<uint8_t>(~flag);
        }
    }
}

// --- scheduler --------------------------------------------------------------------------------

void Scene::Schedule(Behaviour& b, const Operation* op, float delay, float period, bool repeating) {
    // With a delay of 0, an operation scheduled in Update runs in the same step, since
    // RunScheduled follows the update hooks. One scheduled by a running operation waits for the
    // next step, as the due list is already taken. Negative delays count as 0.
    scheduled_.push_back(Scheduled{b.id_, op, time_.time + std::max(0.0f, delay), period, repeating, false,
                                   scheduleSeq_++});
}

// An empty name cancels everything the behaviour has scheduled. Entries are only marked, because
// RunScheduled may be working through indices into this vector.
void Scene::Cancel(const Behaviour& b, std::string_view name) {
    for (auto& s : scheduled_)
        if (s.behaviour == b.id_ && (name.empty() || name == s.op->name)) s.cancelled = true;
}

bool Scene::IsScheduled(const Behaviour& b, std::string_view name) const {
    for (auto& s : scheduled_)
        if (!s.cancelled && s.behaviour == b.id_ && (name.empty() || name == s.op->name)) return true;
    return false;
}

size_t Scene::GetScheduledCount() const {
    return static_cast<size_t>(std::count_if(scheduled_.begin(), scheduled_.end(),
                                             [](const Scheduled& s) { return !s.cancelled; }));
}

void Scene::RunScheduled() {
    const double now = time_.time;
    std::vector<size_t> due;
    for (size_t i = 0; i < scheduled_.size(); ++i)
        if (!scheduled_[i].cancelled && scheduled_[i].due <= now + kDueEpsilon) due.push_back(i);
    if (due.empty()) return;
    // Operations run by due time and not by list position: entries due at 1.02 and 1.01 swap
    // places, and equal times fall back to the order of scheduling.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        const Scheduled& x = scheduled_[a];
        const Scheduled& y = scheduled_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    // While the pass is open, EndOfFrame does not erase from scheduled_, so the indices in `due`
    // stay valid even if an operation destroys something immediately.
    PassGuard guard(passDepth_);
    for (size_t idx : due) {
        // Re-read each time: an operation may schedule more (the vector may grow) or cancel.
        if (scheduled_[idx].cancelled) continue;
        // Resolved through the id because an earlier operation in this loop may have freed the
        // behaviour.
        auto* b = static_cast<Behaviour*>(detail::BehaviourSlots().Get(scheduled_[idx].behaviour));
        if (!b || b->destroying_) {
            scheduled_[idx].cancelled = true;
            continue;
        }
        const Operation* op = scheduled_[idx].op;
        if (scheduled_[idx].repeating) {
            float period = scheduled_[idx].period;
            // The next time counts from the due time and not from the clock, so lateness does not
            // add up: due 1.00, period 0.25 and clock 1.10 give 1.25. An entry runs at most once
            // per call, so a period of 0 means once per step.
            scheduled_[idx].due = period > 0.0f ? scheduled_[idx].due + period : now;
        } else {
            // Marked before the call, so the operation may schedule itself again, and IsScheduled
            // no longer reports this entry.
            scheduled_[idx].cancelled = true;
        }
        static const OpArg kNone;
        op->fn(*b, kNone);
    }
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(), [](const Scheduled& s) { return s.cancelled; }),
                     scheduled_.end());
}

// --- frame ------------------------------------------------------------------------------------

int Scene::StepsPerFrame() const {
    constexpr int kMostSteps = 16;  // a scale above this still runs 16 steps, longer ones
    const float scale = time_.timeScale;
    // Written as a negation so that NaN also gives one step.
    if (!(scale > 1.0f)) return 1;
    // Rounds up: scale 2 gives 2 steps, 2.5 gives 3 and 40 gives 16. The small subtraction keeps
    // 2.00005 at 2.
    return std::min(kMostSteps, static_cast<int>(std::ceil(scale - 1e-4f)));
}

void Scene::Step(float unscaledDt) {
    MakeCurrent();
    const float real = std::max(0.0f, unscaledDt);
    const float scale = time_.timeScale;
    const int steps = StepsPerFrame();
    if (steps <= 1) {
        // Only the scaled time is capped: a real frame of 1 s with a maximum of 0.1 s and scale 1
        // passes 1 s unscaled and 0.1 s scaled.
        StepOnce(real, std::min(real, time_.maximumDeltaTime) * scale);
        return;
    }
    // Fast forward: every step gets an equal share of the frame's scaled time. With a whole
    // scale each share is one unscaled frame exactly (scale and steps cancel).
    const float scaled = std::min(real, time_.maximumDeltaTime) * scale;
    for (int i = 0; i < steps; ++i) {
        if (i > 0) {
            // The shares were computed from the old scale, so after a change, such as a pause, the
            // remaining steps of this frame are dropped.
            if (time_.timeScale != scale || !pendingLoad_.empty()) break;
            if (subStepHook_) subStepHook_();
            // The hook may have made another scene current.
            MakeCurrent();
        }
        // At scale 2.5, a 0.02 s frame has 0.05 s of scaled time, so its three steps get about
        // 0.0167 s each.
        StepOnce(real / static_cast<float>(steps), scaled / static_cast<float>(steps));
    }
}

void Scene::StepOnce(float unscaledDt, float scaledDt) {
    TimeState& t = time_;
    t.unscaledDeltaTime = unscaledDt;
    t.deltaTime = scaledDt;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    ++t.frameCount;

    // Runs ahead of the hook passes, so a behaviour's Start precedes its first FixedUpdate or
    // Update.
    RunStarts();

    // Fixed steps owed by the scaled time.
    fixedAccumulator_ += t.deltaTime;
    const float frameDelta = t.deltaTime;
    // With a fixed step of 0.02 and 0.05 owed, two steps run and 0.01 carries over to the next
    // call. The test for a positive step prevents an endless loop, and the slack lets a sum just
    // short of a full step count.
    while (t.fixedDeltaTime > 0.0f && fixedAccumulator_ + kDueEpsilon >= t.fixedDeltaTime) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.inFixedStep = true;
        // Code in a fixed step reads the fixed length as deltaTime; the frame's own value is put
        // back afterwards for the update hooks.
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        RunHook(fixed_, Behaviour::kHookFixed, &Behaviour::FixedUpdate);
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(t.fixedDeltaTime);
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }

    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->PreUpdate(t.deltaTime);
    RunHook(update_, Behaviour::kHookUpdate, &Behaviour::Update);
    RunScheduled();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->PostUpdate(t.deltaTime);
    RunHook(late_, Behaviour::kHookLate, &Behaviour::LateUpdate);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->LateFrame();

    EndOfFrame();
    if (!pendingLoad_.empty()) {
        // Taken and cleared before the load, so a request made while the new scene is built or
        // woken is kept for a later step.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        LoadNow(name);
    }
}

namespace {
// Drops the null and destroyed behaviours of `items`, keeping the order of the rest. Which are
// dead is read on the worker pool (a battle's hook lists hold tens of thousands of behaviours,
// each a trip to memory); the list is compacted afterwards.
void EraseDead(std::vector<Behaviour*>& items) {
    // One byte per item, so workers can write neighbouring entries at once; the packed bits of
    // vector<bool> would share bytes between threads.
    std::vector<uint8_t> dead(items.size());
    ParallelFor(items.size(), 2048, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            if (i + 8 < end && items[i + 8]) __builtin_prefetch(items[i + 8]);
            dead[i] = items[i] == nullptr || items[i]->IsBeingDestroyed();
        }
    });
    // w never passes i, so survivors move down in place without overwriting an unread entry.
    size_t w = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (!dead[i]) items[w++] = items[i];
    items.resize(w);
}
}  // namespace

void Scene::CompactLists() {
    auto dead = [](Behaviour* b) { return b == nullptr || b->destroying_; };
    if (passDepth_ > 0) {  // a hook pass is walking the lists by index: blank, do not shift
        for (HookList* l : {&fixed_, &update_, &late_}) {
            for (Behaviour*& b : l->items)
                if (b && b->destroying_) b = nullptr;
            l->dirty = true;
        }
        for (Behaviour*& b : pendingStart_)
            if (b && b->destroying_) b = nullptr;
        // This list can shrink during a pass, because BuildScope swaps it out before walking it.
        pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), dead), pendingAwake_.end());
        return;
    }
    for (HookList* l : {&fixed_, &update_, &late_}) {
        EraseDead(l->items);
        l->dirty = false;
    }
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
    pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), dead), pendingAwake_.end());
}

void Scene::EndOfFrame() {
    if (destroyQueue_.empty() && destroyBehaviourQueue_.empty()) {
        // Nothing is doomed, but RunHook may have blanked entries, or a purge during a pass may
        // have left some behind.
        if (fixed_.dirty || update_.dirty || late_.dirty) CompactLists();
        return;
    }
    // 1. Last hooks for everything doomed this frame. Hooks may destroy more: keep going until
    //    nothing new is queued. Nothing is freed yet, so doomed objects may still look at each other.
    std::vector<GameObject*> doomedObjects;      // every object of every doomed subtree
    std::vector<Behaviour*> doomedBehaviours;    // single behaviours on surviving objects
    while (!destroyQueue_.empty() || !destroyBehaviourQueue_.empty()) {
        std::vector<Behaviour*> behaviours;
        // Both queues are emptied before hooks run, because hooks push to them; what they add is
        // handled in the next round.
        behaviours.swap(destroyBehaviourQueue_);
        std::vector<GameObject*> roots;
        roots.swap(destroyQueue_);
        for (Behaviour* b : behaviours) {
            if (b->object_->destroying_ || b->lastHooksDone_) continue;  // goes with its object
            RunLastHooks(*b);
            doomedBehaviours.push_back(b);
        }
        for (GameObject* root : roots) {
            // A root may be queued twice, as the destructor queues roots that Destroy had queued
            // already, or may have been covered by its parent's subtree.
            if (root->lastHooksDone_) continue;
            // Entries from here on are this root's subtree, which limits the two hook loops below
            // to it.
            const size_t first = doomedObjects.size();
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (o->lastHooksDone_) continue;
                o->lastHooksDone_ = true;
                doomedObjects.push_back(o);
                for (Transform* c : o->transform_.children_) stack.push_back(c->object_);
            }
            // OnDisable for the whole subtree first, then OnDestroy.
            for (size_t i = first; i < doomedObjects.size(); ++i)
                for (size_t k = 0; k < doomedObjects[i]->behaviours_.size(); ++k) {
                    Behaviour* b = doomedObjects[i]->behaviours_[k].get();
                    // Catches behaviours attached after the object was marked.
                    b->destroying_ = true;
                    if (b->enabledCalled_) {
                        b->enabledCalled_ = false;
                        b->OnDisable();
                    }
                }
            for (size_t i = first; i < doomedObjects.size(); ++i)
                for (size_t k = 0; k < doomedObjects[i]->behaviours_.size(); ++k) {
                    Behaviour* b = doomedObjects[i]->behaviours_[k].get();
                    // A behaviour destroyed singly in an earlier round has had its last hooks,
                    // although its object is doomed as well now.
                    if (b->lastHooksDone_) continue;
                    b->lastHooksDone_ = true;
                    if (b->awoken_) b->OnDestroy();
                }
        }
    }

    // 2. One pass over the lists that hold raw pointers, then free.
    CompactLists();
    // Single behaviours go before objects: an object doomed in a later round may own one of them,
    // and b->object_ must still be readable here.
    for (Behaviour* b : doomedBehaviours) {
        auto& v = b->object_->behaviours_;
        auto it = std::find_if(v.begin(), v.end(), [b](const std::unique_ptr<Behaviour>& p) { return p.get() == b; });
        if (it != v.end()) v.erase(it);
    }
    // Runs to its end before an object is freed, because the parent it reads may itself be doomed.
    for (GameObject* o : doomedObjects) {
        if (Transform* p = o->transform_.parent_; p && !p->object_->destroying_) {
            auto& c = p->children_;
            c.erase(std::remove(c.begin(), c.end(), &o->transform_), c.end());
        }
    }
    for (GameObject* o : doomedObjects) {
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        const size_t idx = o->sceneIndex_;
        if (idx >= objects_.size() || objects_[idx].get() != o) continue;
        CountTag(o->tag_, -1);
        // The last object fills the gap, so removal takes constant time but changes the order of
        // objects_. With five objects, removing index 1 moves index 4 there. A search by name may
        // then meet duplicates in a different order.
        if (idx != objects_.size() - 1) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->sceneIndex_ = idx;
        }
        objects_.pop_back();
    }
    // 3. Scheduled steps of behaviours that are gone (their handles no longer resolve). The
    //    scheduler skips such entries itself while it runs.
    if (passDepth_ > 0) return;
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                    [](const Scheduled& e) {
                                        return e.cancelled || detail::BehaviourSlots().Get(e.behaviour) == nullptr;
                                    }),
                     scheduled_.end());
}

void Scene::RunLastHooks(Behaviour& b) {
    // Marked before the hooks, so a Destroy call they make on this behaviour does nothing.
    b.destroying_ = true;
    b.lastHooksDone_ = true;
    if (b.enabledCalled_) {
        b.enabledCalled_ = false;
        b.OnDisable();
    }
    // A behaviour that never woke gets no OnDestroy.
    if (b.awoken_) b.OnDestroy();
}

void Scene::DestroyNow(GameObject* root) {
    if (!detail::ObjectSlots().Get(root->id_)) return;
    if (!root->destroying_) MarkDestroying(root);
    // Only this subtree goes now; what was queued for the end of the frame waits for it.
    // The waiting entries are kept as ids: some may be freed with this subtree.
    std::vector<Id> waitingObjects, waitingBehaviours;
    for (GameObject* o : destroyQueue_) waitingObjects.push_back(o->id_);
    for (Behaviour* b : destroyBehaviourQueue_) waitingBehaviours.push_back(b->id_);
    // EndOfFrame works through whatever is queued, so the queue is narrowed to this root. Anything
    // the hooks destroy meanwhile goes with it.
    destroyQueue_.assign(1, root);
    destroyBehaviourQueue_.clear();
    EndOfFrame();
    // Ids of objects freed above resolve to null and drop out, so a root that was already waiting
    // is not queued again.
    for (Id id : waitingObjects)
        if (auto* o = static_cast<GameObject*>(detail::ObjectSlots().Get(id))) destroyQueue_.push_back(o);
    for (Id id : waitingBehaviours)
        if (auto* b = static_cast<Behaviour*>(detail::BehaviourSlots().Get(id))) destroyBehaviourQueue_.push_back(b);
}

// --- scene loads ------------------------------------------------------------------------------

bool Scene::RequestLoad(std::string_view name) {
    if (!SceneRegistry::Find(name)) {
        Log::Error("LoadScene: no scene named '" + std::string(name) + "'; the load is refused and '" + name_ +
                   "' stays");
        return false;
    }
    // The load itself waits for the end of StepOnce, and a later request before then replaces this
    // one.
    pendingLoad_ = std::string(name);
    return true;
}

bool Scene::LoadNow(std::string_view name) {
    const SceneRegistry::Builder* builder = SceneRegistry::Find(name);
    // RequestLoad found the name earlier, but it may have been unregistered since.
    if (!builder) {
        Log::Error("LoadScene: no scene named '" + std::string(name) + "'");
        return false;
    }
    MakeCurrent();
    for (GameObject* root : GetRootObjects()) {
        if (root->keepAcrossLoads_) continue;
        Destroy(root);
    }
    // Old objects are freed before the systems are told and the builder runs.
    EndOfFrame();
    name_ = std::string(name);
    for (auto& s : systems_) s.system->OnSceneLoaded();
    // Closes after the builder returns, so Awake runs once the new objects all exist.
    BuildScope scope(*this);
    (*builder)(*this);
    return true;
}

// --- registries and facades -------------------------------------------------------------------

namespace SceneRegistry {
namespace {
NamedRegistry<Builder>& Entries() {
    // Built on first use, so registrations from static initialisers in other source files work
    // whatever their order.
    static NamedRegistry<Builder> entries;
    return entries;
}
}  // namespace
void Register(std::string name, Builder builder) { Entries().Register(std::move(name), std::move(builder)); }
bool Unregister(std::string_view name) { return Entries().Unregister(name); }
const Builder* Find(std::string_view name) { return Entries().Find(name); }
std::vector<std::string> Names() { return Entries().Names(); }
}  // namespace SceneRegistry

namespace SceneManager {
// True means the request was accepted, not that the scene has changed; the old one runs on to the
// end of the step.
bool LoadScene(std::string_view name) {
    Scene* s = Scene::Current();
    return s && s->RequestLoad(name);
}
std::string GetActiveSceneName() {
    Scene* s = Scene::Current();
    return s ? s->GetName() : std::string();
}
}  // namespace SceneManager

// Goes to the object's own scene, which need not be the current one.
void Destroy(GameObject* object) {
    if (object) object->GetScene().Destroy(object);
}
void Destroy(Behaviour* behaviour) {
    if (behaviour) behaviour->GetScene().Destroy(behaviour);
}
void KeepAcrossLoads(GameObject* object) {
    if (object) object->GetScene().KeepAcrossLoads(object);
}

namespace Time {
float DeltaTime() { return Scene::Current() ? Scene::Current()->GetTime().deltaTime : 0.0f; }
float UnscaledDeltaTime() { return Scene::Current() ? Scene::Current()->GetTime().unscaledDeltaTime : 0.0f; }
float FixedDeltaTime() { return Scene::Current() ? Scene::Current()->GetTime().fixedDeltaTime : 0.02f; }
void SetFixedDeltaTime(float s) {
    // Zero and negative lengths are ignored and the old step stays.
    if (Scene::Current() && s > 0.0f) Scene::Current()->GetTime().fixedDeltaTime = s;
}
// The clock is a double; as a float it resolves only about 0.008 s after 100000 s, so long runs
// lose precision here but not in the scheduler.
float GetTime() { return Scene::Current() ? static_cast<float>(Scene::Current()->GetTime().time) : 0.0f; }
float UnscaledTime() { return Scene::Current() ? static_cast<float>(Scene::Current()->GetTime().unscaledTime) : 0.0f; }
int64_t FrameCount() { return Scene::Current() ? Scene::Current()->GetTime().frameCount : 0; }
float TimeScale() { return Scene::Current() ? Scene::Current()->GetTime().timeScale : 1.0f; }
void SetTimeScale(float scale) {
    // Negative scales become 0, which stops scaled time while Update and unscaled time go on.
    if (Scene::Current()) Scene::Current()->GetTime().timeScale = std::max(0.0f, scale);
}
}  // namespace Time

}  // namespace vx
