#pragma once

// A small reactive state container on the UI thread.
//
// A provider is a constant definition (how to build a value); a ProviderScope holds one live
// instance ("element") per provider, created on first use. Widgets watch providers through the
// scope with a QObject whose lifetime bounds the subscription; providers watch each other inside
// their build, which records a dependency so that a change of the dependency rebuilds them
// (several changes in one event-loop turn rebuild once, at the end of the turn).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace state {

class ProviderScope;
class ElementBase;
class Ref;

// Base of every provider definition. Definitions are long-lived constants; their address is their
// identity inside a scope.
class ProviderBase {
public:
    explicit ProviderBase(QString name)
        : name_(std::move(name)) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return name_; }
    bool isAutoDispose() const { return autoDispose_; }

    virtual std::unique_ptr<ElementBase> createElement(ProviderScope& scope) const = 0;

protected:
    void setAutoDispose(bool on) { autoDispose_ = on; }

private:
    QString name_;
    bool autoDispose_ = false;
};

// A subscription of a widget or of a provider's build to an element.
struct Listener {
    std::function<void()> onChange; // reads the element's current value itself
    bool active = true;
};

// Type-erased live instance of a provider.
class ElementBase {
public:
    ElementBase(ProviderScope& scope, const ProviderBase& provider);
    virtual ~ElementBase();

    const ProviderBase& provider() const { return provider_; }
    ProviderScope& scope() const { return scope_; }

    // Builds the value now if it was never built or is stale.
    void ensureFresh();
    bool isStale() const { return stale_; }
    int depth() const { return depth_; }

    bool hasSubscribers() const;

protected:
    friend class ProviderScope;
    friend class Ref;

    // Runs the provider's build inside a fresh build context.
    void rebuild();
    virtual void performBuild() = 0;
    // Called when the instance is dropped (disposal or invalidation).
    virtual void teardown() {}

    // Tells subscribers and dependents that the value changed.
    void announce();

    void beginBuildContext();
    void endBuildContext();

    ProviderScope& scope_;
    const ProviderBase& provider_;
    std::unique_ptr<Ref> ref_;

    std::set<ElementBase*> dependencies_;
    std::set<ElementBase*> dependents_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    // Listeners registered by this element's build on other elements; cancelled on rebuild.
    std::vector<std::shared_ptr<Listener>> buildListeners_;

    bool stale_ = true;
    bool building_ = false;
    int depth_ = 0;
};

// Handle that a build and a notifier use to reach the scope and to own resources whose lifetime
// is the current build: timers and replies parented to context() are deleted, and onDispose
// callbacks run, when the element rebuilds or is disposed.
class Ref {
public:
    explicit Ref(ElementBase& element)
        : element_(element) {}

    ProviderScope& scope() const { return element_.scope_; }

    // Parent for timers, replies and other QObjects that belong to the current build.
    QObject* context() const { return context_.get(); }

    // A token that expires when the current build ends; coroutines check it after every await
    // so that a result arriving after disposal or a rebuild is dropped.
    std::weak_ptr<void> aliveToken() const { return alive_; }
    bool isAlive(const std::weak_ptr<void>& token) const { return !token.expired(); }

    void onDispose(std::function<void()> callback) { disposers_.push_back(std::move(callback)); }

    // Reads another provider and rebuilds this one when it changes.
    template <class P> auto watch(const P& provider) -> typename P::Value;
    // Reads another provider without subscribing.
    template <class P> auto read(const P& provider) -> typename P::Value;
    // Calls back on changes of another provider without rebuilding this one.
    template <class P, class F> void listen(const P& provider, F&& callback);
    // The notifier object of a notifier provider (no subscription).
    template <class P> auto notifier(const P& provider) -> typename P::NotifierType&;

    // Drops and rebuilds this provider's instance.
    void invalidateSelf();

private:
    friend class ElementBase;
    ElementBase& element_;
    std::unique_ptr<QObject> context_;
    std::shared_ptr<int> alive_;
    std::vector<std::function<void()>> disposers_;
};

// Owns every live provider instance. One scope lives as long as the process; tests make their
// own. Widgets reach the process scope through current().
class ProviderScope : public QObject {
    Q_OBJECT
public:
    ProviderScope();
    ~ProviderScope() override;

    static ProviderScope& current();
    static bool hasCurrent();

    // Value now, building the instance if needed; no subscription.
    template <class P> auto read(const P& provider) -> typename P::Value;

    // Calls `callback(value)` now and on every change while `owner` lives.
    template <class P, class F> void watch(const P& provider, QObject* owner, F&& callback);

    // Calls `callback(value)` on changes only (not now) while `owner` lives.
    template <class P, class F> void listen(const P& provider, QObject* owner, F&& callback);

    // The notifier object of a notifier provider.
    template <class P> auto notifier(const P& provider) -> typename P::NotifierType&;

    // Drops the instance: rebuilt at once when it is watched, otherwise on the next read.
    void invalidate(const ProviderBase& provider);

    // True while an instance of the provider exists (for tests of disposal).
    bool contains(const ProviderBase& provider) const;

    // Internal API used by elements and refs.
    ElementBase& element(const ProviderBase& provider);
    void markDirty(ElementBase* element);
    void scheduleDisposeCheck(ElementBase* element);
    std::shared_ptr<Listener> subscribe(ElementBase& element, QObject* owner,
                                        std::function<void()> onChange);

private:
    void flush();
    void runDisposeChecks();
    void disposeElement(ElementBase* element);

    std::map<const ProviderBase*, std::unique_ptr<ElementBase>> elements_;
    std::set<ElementBase*> dirty_;
    std::set<const ProviderBase*> disposeCandidates_;
    bool flushScheduled_ = false;
    bool disposeScheduled_ = false;
    bool destroying_ = false;
};

// ---------------------------------------------------------------------------------------------
// Template members

template <class P> auto Ref::watch(const P& provider) -> typename P::Value {
    auto& dep = scope().element(provider);
    dep.ensureFresh();
    if (element_.dependencies_.insert(&dep).second) {
        dep.dependents_.insert(&element_);
    }
    if (dep.depth() + 1 > element_.depth_)
        element_.depth_ = dep.depth() + 1;
    return P::valueOf(dep);
}

template <class P> auto Ref::read(const P& provider) -> typename P::Value {
    return scope().read(provider);
}

template <class P, class F> void Ref::listen(const P& provider, F&& callback) {
    auto& dep = scope().element(provider);
    dep.ensureFresh();
    auto* depPtr = &dep;
    auto listener = std::make_shared<Listener>();
    listener->onChange = [depPtr, cb = std::forward<F>(callback)]() { cb(P::valueOf(*depPtr)); };
    dep.listeners_.push_back(listener);
    element_.buildListeners_.push_back(listener);
}

template <class P> auto Ref::notifier(const P& provider) -> typename P::NotifierType& {
    return scope().notifier(provider);
}

template <class P> auto ProviderScope::read(const P& provider) -> typename P::Value {
    auto& e = element(provider);
    e.ensureFresh();
    auto value = P::valueOf(e);
    if (provider.isAutoDispose())
        scheduleDisposeCheck(&e);
    return value;
}

template <class P, class F>
void ProviderScope::watch(const P& provider, QObject* owner, F&& callback) {
    auto& e = element(provider);
    e.ensureFresh();
    auto* ePtr = &e;
    std::function<void(const typename P::Value&)> cb = std::forward<F>(callback);
    subscribe(e, owner, [ePtr, cb]() { cb(P::valueOf(*ePtr)); });
    cb(P::valueOf(e));
}

template <class P, class F>
void ProviderScope::listen(const P& provider, QObject* owner, F&& callback) {
    auto& e = element(provider);
    e.ensureFresh();
    auto* ePtr = &e;
    std::function<void(const typename P::Value&)> cb = std::forward<F>(callback);
    subscribe(e, owner, [ePtr, cb]() { cb(P::valueOf(*ePtr)); });
}

template <class P> auto ProviderScope::notifier(const P& provider) -> typename P::NotifierType& {
    auto& e = element(provider);
    e.ensureFresh();
    if (provider.isAutoDispose())
        scheduleDisposeCheck(&e);
    return P::notifierOf(e);
}

} // namespace state
