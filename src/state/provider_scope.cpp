/*
 * Keeps elements and their scope in step. A changed element runs its listeners at once through
 * announce(), but its dependents are only marked dirty and rebuilt by a flush queued on the event
 * loop. Each rebuild first ends the previous build context, which cuts the element's dependency
 * edges, and watch() records them again while the new build runs. Disposal is queued in the same
 * way, so an element has until a later turn to gain a subscriber. The sets hold raw element
 * pointers, so an element must be taken out of them before it is destroyed.
 */
#include "state/provider_scope.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace state {

namespace {
// Not owned. The first scope constructed while this is null takes it, and clears it again in its
// destructor.
ProviderScope* currentScope = nullptr;
}

// ---------------------------------------------------------------------------------------------
// ElementBase

ElementBase::ElementBase(ProviderScope& scope, const ProviderBase& provider)
    : scope_(scope)
    , provider_(provider)
    , ref_(std::make_unique<Ref>(*this)) {}

// Defined here because destroying ref_ needs the complete Ref, which the header defines only after
// ElementBase.
ElementBase::~ElementBase() = default;

// Cancelled listeners can stay in the list until the next announce(), so the active flag counts
// and not the size of the list.
bool ElementBase::hasSubscribers() const {
    if (!dependents_.empty())
        return true;
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [](const auto& l) { return l->active; });
}

// The building flag keeps an element that is marked dirty during its own build from starting a
// second build inside the first.
void ElementBase::ensureFresh() {
    if (stale_ && !building_)
        rebuild();
}

void ElementBase::beginBuildContext() {
    // Whatever the previous build owned ends here: its timers, requests and late results.
    endBuildContext();
    ref_->context_ = std::make_unique<QObject>();
    // The number is never used; only the ownership matters, since aliveToken() hands out weak
    // pointers to it.
    ref_->alive_ = std::make_shared<int>(0);
}

void ElementBase::endBuildContext() {
    // Moved to a local first, so that a disposer which registers another one does not change the
    // vector being walked.
    auto disposers = std::move(ref_->disposers_);
    ref_->disposers_.clear();
    for (auto& d : disposers)
        d();
    // The token expires before the context goes, so code triggered by the deletion of timers and
    // replies already sees the build as ended.
    ref_->alive_.reset();
    ref_->context_.reset();
    // Only the flag is cleared. The element listened to still shares the listener and drops it
    // from its list later.
    for (auto& l : buildListeners_)
        l->active = false;
    buildListeners_.clear();
    // Both directions of each edge go. The dispose check runs in a later turn, so a dependency
    // that the next build watches again survives.
    for (auto* dep : dependencies_) {
        dep->dependents_.erase(this);
        if (dep->provider().isAutoDispose())
            scope_.scheduleDisposeCheck(dep);
    }
    dependencies_.clear();
}

void ElementBase::rebuild() {
    building_ = true;
    // Cleared before the build, so that a change arriving while it runs marks the element stale
    // again instead of being lost.
    stale_ = false;
    // watch() raises this to one more than the deepest dependency: with dependencies of depth 0
    // and 2 it ends at 3.
    depth_ = 0;
    beginBuildContext();
    performBuild();
    building_ = false;
}

void ElementBase::announce() {
    // Copy first: a callback may subscribe or unsubscribe.
    auto listeners = listeners_;
    // The flag is tested again for each listener, because an earlier callback in this loop may
    // have cancelled a later one.
    for (auto& l : listeners) {
        if (l->active && l->onChange)
            l->onChange();
    }
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const auto& l) { return !l->active; }),
                     listeners_.end());
    // markDirty() only records and queues, so dependents_ does not change under this loop.
    for (auto* dependent : dependents_)
        scope_.markDirty(dependent);
}

// ---------------------------------------------------------------------------------------------
// Ref

void Ref::invalidateSelf() {
    // With no subscribers this destroys the element and this Ref with it, so the caller must not
    // use the Ref afterwards. During the element's own build it does nothing.
    scope().invalidate(element_.provider());
}

// ---------------------------------------------------------------------------------------------
// ProviderScope

ProviderScope::ProviderScope() {
    if (!currentScope)
        currentScope = this;
}

ProviderScope::~ProviderScope() {
    // From here markDirty() and scheduleDisposeCheck() return at once, so the teardown queues no
    // further work.
    destroying_ = true;
    // Tear down every build first so that no callback reaches a half-destroyed neighbour.
    for (auto& [_, e] : elements_) {
        e->teardown();
        e->endBuildContext();
    }
    elements_.clear();
    if (currentScope == this)
        currentScope = nullptr;
}

ProviderScope& ProviderScope::current() {
    // A scope must exist; hasCurrent() tells whether one does.
    Q_ASSERT(currentScope);
    return *currentScope;
}

bool ProviderScope::hasCurrent() {
    return currentScope != nullptr;
}

// A new element is created stale and without a value, so callers run ensureFresh() before they
// read it.
ElementBase& ProviderScope::element(const ProviderBase& provider) {
    auto it = elements_.find(&provider);
    if (it == elements_.end())
        it = elements_.emplace(&provider, provider.createElement(*this)).first;
    return *it->second;
}

bool ProviderScope::contains(const ProviderBase& provider) const {
    return elements_.count(&provider) != 0;
}

std::shared_ptr<Listener> ProviderScope::subscribe(ElementBase& element, QObject* owner,
                                                   std::function<void()> onChange) {
    auto listener = std::make_shared<Listener>();
    listener->onChange = std::move(onChange);
    element.listeners_.push_back(listener);
    // The provider is captured instead of the element, which may be disposed of or replaced before
    // the owner dies.
    const ProviderBase* provider = &element.provider();
    std::weak_ptr<Listener> weak = listener;
    QPointer<ProviderScope> self(this);
    // Without an owner the subscription lasts until the returned listener is made inactive or the
    // element goes.
    if (owner) {
        QObject::connect(owner, &QObject::destroyed, this, [self, weak, provider]() {
            if (auto l = weak.lock())
                l->active = false;
            if (!self)
                return;
            auto it = self->elements_.find(provider);
            if (it == self->elements_.end())
                return;
            auto& ls = it->second->listeners_;
            ls.erase(std::remove_if(ls.begin(), ls.end(), [](const auto& l) { return !l->active; }),
                     ls.end());
            if (provider->isAutoDispose())
                self->scheduleDisposeCheck(it->second.get());
        });
    }
    return listener;
}

void ProviderScope::markDirty(ElementBase* element) {
    if (destroying_)
        return;
    element->stale_ = true;
    // A set, so an element changed three times in one turn is queued once.
    dirty_.insert(element);
    if (!flushScheduled_) {
        flushScheduled_ = true;
        QMetaObject::invokeMethod(this, &ProviderScope::flush, Qt::QueuedConnection);
    }
}

void ProviderScope::flush() {
    // Cleared first, so a change made during the loop queues another flush. The loop usually
    // handles that change itself, and the later flush then finds nothing to do.
    flushScheduled_ = false;
    // Rebuild the shallowest first so that a provider whose dependencies are also dirty rebuilds
    // once, after them.
    while (!dirty_.empty()) {
        // Chosen anew on each pass, as a rebuild can add elements and change depths. Say B (depth
        // 1) watches A (0), and C (2) watches both: with A and C dirty, A rebuilds and marks B, B
        // comes next, and C rebuilds once, last.
        auto it = std::min_element(dirty_.begin(), dirty_.end(),
                                   [](auto* a, auto* b) { return a->depth() < b->depth(); });
        ElementBase* e = *it;
        dirty_.erase(it);
        // A read since the marking has already rebuilt it through ensureFresh().
        if (!e->stale_)
            continue;
        // An unwatched instance stays stale and rebuilds on its next read.
        if (e->hasSubscribers())
            e->rebuild();
    }
}

void ProviderScope::scheduleDisposeCheck(ElementBase* element) {
    if (destroying_)
        return;
    // Kept by provider, because the element may be gone when the check runs.
    disposeCandidates_.insert(&element->provider());
    if (!disposeScheduled_) {
        disposeScheduled_ = true;
        // Checked at the end of the turn so that a re-subscription in the same turn keeps it.
        QMetaObject::invokeMethod(this, &ProviderScope::runDisposeChecks, Qt::QueuedConnection);
    }
}

void ProviderScope::runDisposeChecks() {
    disposeScheduled_ = false;
    // Taken as a batch: disposing of an element can add its own dependencies, which then wait for
    // another queued run.
    auto candidates = std::move(disposeCandidates_);
    disposeCandidates_.clear();
    for (const auto* provider : candidates) {
        auto it = elements_.find(provider);
        if (it == elements_.end() || !provider->isAutoDispose())
            continue;
        if (!it->second->hasSubscribers())
            disposeElement(it->second.get());
    }
}

void ProviderScope::disposeElement(ElementBase* element) {
    const ProviderBase* provider = &element->provider();
    auto it = elements_.find(provider);
    if (it == elements_.end())
        return;
    // Out of the map before teardown, so a callback that looks the provider up does not find the
    // dying element. It is destroyed when this function returns.
    std::unique_ptr<ElementBase> owned = std::move(it->second);
    elements_.erase(it);
    // A later flush would otherwise follow a dangling pointer.
    dirty_.erase(element);
    for (auto* dependent : owned->dependents_)
        dependent->dependencies_.erase(element);
    owned->teardown();
    owned->endBuildContext(); // may schedule disposal of its own auto-dispose dependencies
}

void ProviderScope::invalidate(const ProviderBase& provider) {
    auto it = elements_.find(&provider);
    if (it == elements_.end())
        return;
    ElementBase* e = it->second.get();
    // A build that invalidates its own provider is ignored, since its context is in use.
    if (e->building_)
        return;
    // The old value stays in place during the rebuild, so dependents are marked only if the new
    // value differs.
    if (e->hasSubscribers()) {
        e->teardown();
        e->rebuild();
    } else {
        disposeElement(e);
    }
}

} // namespace state
