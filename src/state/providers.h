/*
 * Turns a builder function into a live, observable value. Each provider kind creates its own
 * element, whose performBuild() passes the builder's work through runBuild() and stores results
 * with setValue(), which announces changes. Future and stream elements first store a loading
 * state, and later results arrive through the same setValue(), guarded by a token that expires
 * when the build ends. Providers are held by reference in their elements, so a definition must
 * outlive the scopes that use it.
 */
#pragma once

// The provider kinds: plain (computed) state, notifier, future and stream, and families of them.

#include "state/provider_scope.h"

#include <QCoro/QCoroTask>
#include <QDebug>

#include <exception>
#include <optional>

namespace state {

// With autoDispose, a queued check drops the instance once it has no subscribers. With keepAlive
// it stays until it is invalidated while unwatched or the scope ends.
enum class Lifetime { keepAlive, autoDispose };

// The value of a future or stream provider: loading, data or error. The previous data stays
// while a reload runs and after an error, so screens keep showing what they had.
template <class T> struct AsyncValue {
    // The factories below fill these three fields by position, so their order matters.
    std::optional<T> data;
    std::optional<QString> error;
    // True by default, which makes an empty AsyncValue the loading state.
    bool isLoading = true;

    bool hasValue() const { return data.has_value(); }
    bool hasError() const { return error.has_value(); }
    // Call only when hasValue() is true; reading an empty optional is undefined behaviour.
    const T& value() const { return *data; }
    T valueOr(T fallback) const { return data ? *data : std::move(fallback); }

    static AsyncValue loading() { return {}; }
    static AsyncValue withData(T value) { return {std::move(value), std::nullopt, false}; }
    // An earlier error stays too, so hasError() can be true while a reload runs. withData() clears
    // it.
    AsyncValue reloading() const { return {data, error, true}; }
    // Data 5 followed by a failure "x" gives data 5, error "x" and no loading.
    AsyncValue failed(QString message) const { return {data, std::move(message), false}; }

    // The loading flag takes part, so going from data 5 to reloading with data 5 counts as a
    // change and is announced.
    bool operator==(const AsyncValue& other) const = default;
};

// Element holding one value of type T; a new value that compares equal announces nothing.
template <class T> class ValueElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    // Needs a value, so the element must have been built. The reference shows the new content
    // after the next setValue().
    const T& value() const { return *value_; }
    bool hasValue() const { return value_.has_value(); }

    void setValue(T value) {
        // The first value has nothing to compare with and is always stored.
        if (value_ && *value_ == value)
            return;
        value_ = std::move(value);
        // During a build the change is only noted, and runBuild() announces it once at the end,
        // however many values were set.
        if (building_)
            changedInBuild_ = true;
        else
            announce();
    }

    Ref& ref() { return *ref_; }

protected:
    // An exception ends the build but not the program: it is logged, and the last value set stays.
    void runBuild(const std::function<void()>& body) {
        changedInBuild_ = false;
        // A first build announces nothing, because the caller that triggered it reads the value
        // right afterwards.
        const bool first = !value_.has_value();
        try {
            body();
        } catch (const std::exception& e) {
            qWarning().noquote() << "[state] build of" << provider_.name() << "failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "[state] build of" << provider_.name() << "failed";
        }
        // If the value was 3 and the build sets 4 and then 5, listeners hear once and read 5.
        // Setting 4 and then 3 also announces once, since each step was a change.
        if (changedInBuild_ && !first) {
            changedInBuild_ = false;
            // Announced once the build has finished, outside the building flag.
            building_ = false;
            // Listeners may set or invalidate this element from here, which the building flag
            // would have deferred or ignored.
            announce();
        }
    }

    std::optional<T> value_;
    bool changedInBuild_ = false;
};

// ---------------------------------------------------------------------------------------------
// Plain provider: a value computed from other providers.

template <class T> class Provider : public ProviderBase {
public:
    using Value = T;
    using Builder = std::function<T(Ref&)>;

    Provider(QString name, Builder builder, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name))
        , builder_(std::move(builder)) {
        setAutoDispose(lifetime == Lifetime::autoDispose);
    }

    // The cast is unchecked: the element must come from a provider of this exact type. The scope
    // ensures that by looking elements up by the provider's address.
    static const T& valueOf(ElementBase& e) { return static_cast<Element&>(e).value(); }

    std::unique_ptr<ElementBase> createElement(ProviderScope& scope) const override {
        return std::make_unique<Element>(scope, *this);
    }

private:
    class Element : public ValueElement<T> {
    public:
        Element(ProviderScope& scope, const Provider& p)
            : ValueElement<T>(scope, p)
            , p_(p) {}
        void performBuild() override {
            // The builder runs inside the body, so if it throws, setValue() is not reached and the
            // old value remains.
            this->runBuild([this] { this->setValue(p_.builder_(this->ref())); });
        }

    private:
        const Provider& p_;
    };
    Builder builder_;
};

// ---------------------------------------------------------------------------------------------
// Notifier: an object that owns its state and replaces it through setState.

template <class T> class Notifier {
public:
    using State = T;
    virtual ~Notifier() = default;

    // The first state; may start asynchronous work that sets a later one.
    virtual T build() = 0;

    // Valid only once build() has returned a first state; hasState() tells. On a rebuild it still
    // gives the previous state inside build().
    const T& state() const { return element_->value(); }
    bool hasState() const { return element_ && element_->hasValue(); }

    // Replaces the state; an equal state announces nothing.
    void setState(T value) {
        // Without an element, as in the notifier's constructor, the value is dropped.
        if (element_)
            element_->setValue(std::move(value));
    }

protected:
    // Not usable in the constructor, because the element is attached only after the factory
    // returns.
    Ref& ref() const { return element_->ref(); }
    ProviderScope& scope() const { return element_->scope(); }

private:
    template <class N> friend class NotifierProvider;
    // Not owned. The element owns the notifier and sets this before the first build().
    ValueElement<T>* element_ = nullptr;
};

template <class N> class NotifierProvider : public ProviderBase {
public:
    using NotifierType = N;
    using Value = typename N::State;
    using Factory = std::function<std::unique_ptr<N>()>;

    // The default factory needs a default constructor; a notifier that takes arguments needs its
    // own factory.
    explicit NotifierProvider(
        QString name, Lifetime lifetime = Lifetime::keepAlive,
        Factory factory = [] { return std::make_unique<N>(); })
        : ProviderBase(std::move(name))
        , factory_(std::move(factory)) {
        setAutoDispose(lifetime == Lifetime::autoDispose);
    }

    static const Value& valueOf(ElementBase& e) { return static_cast<Element&>(e).value(); }
    // The element must have been built, as the notifier is created by the first build. The
    // reference ends with the next teardown().
    static N& notifierOf(ElementBase& e) { return *static_cast<Element&>(e).notifier_; }

    std::unique_ptr<ElementBase> createElement(ProviderScope& scope) const override {
        return std::make_unique<Element>(scope, *this);
    }

private:
    class Element : public ValueElement<Value> {
    public:
        Element(ProviderScope& scope, const NotifierProvider& p)
            : ValueElement<Value>(scope, p)
            , p_(p) {}
        void performBuild() override {
            // A rebuild caused by a dependency keeps the same notifier, with its fields, and calls
            // build() again. Only teardown() leads to a new object.
            if (!notifier_) {
                notifier_ = p_.factory_();
                // Attached before build() runs, since that may call ref() or setState().
                notifier_->element_ = this;
            }
            this->runBuild([this] { this->setValue(notifier_->build()); });
        }
        // The stored state is kept, so after an invalidation an equal state from the new notifier
        // announces nothing.
        void teardown() override { notifier_.reset(); }
        // Public because the enclosing provider, which reads it in notifierOf(), has no access to
        // private members of a nested class.
        std::unique_ptr<N> notifier_;

    private:
        const NotifierProvider& p_;
    };
    Factory factory_;
};

// ---------------------------------------------------------------------------------------------
// Future provider: one asynchronous computation.

template <class T> class FutureProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Builder = std::function<QCoro::Task<T>(Ref&)>;

    FutureProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name))
        , builder_(std::move(builder)) {
        setAutoDispose(lifetime == Lifetime::autoDispose);
    }

    static const Value& valueOf(ElementBase& e) { return static_cast<Element&>(e).value(); }

    std::unique_ptr<ElementBase> createElement(ProviderScope& scope) const override {
        return std::make_unique<Element>(scope, *this);
    }

private:
    class Element : public ValueElement<Value> {
    public:
        Element(ProviderScope& scope, const FutureProvider& p)
            : ValueElement<Value>(scope, p)
            , p_(p) {}
        void performBuild() override {
            this->runBuild([this] {
                // Stored before the builder starts, so a task that finishes without suspending
                // replaces the loading state and not the other way round.
                this->setValue(this->hasValue() ? this->value().reloading() : Value::loading());
                // The token belongs to this build: a rebuild expires it, and the result of the
                // older task is then dropped.
                run(p_.builder_(this->ref()), this->ref().aliveToken());
            });
        }

    private:
        // Catches everything itself: nobody awaits it.
        QCoro::Task<> run(QCoro::Task<T> task, std::weak_ptr<void> alive) {
            // The task and the token are parameters taken by value, so they live in the coroutine
            // frame after performBuild() has returned.
            try {
                T result = co_await std::move(task);
                // Tested before the element is touched, because it may have been destroyed during
                // the wait.
                if (alive.expired())
                    co_return;
                // After a wait the build is over and this announces at once. If the task never
                // suspended, runBuild() still announces it.
                this->setValue(Value::withData(std::move(result)));
            } catch (const std::exception& e) {
                if (alive.expired())
                    co_return;
                // There is a value to derive from, since performBuild() stored a loading state
                // before starting the task.
                this->setValue(this->value().failed(QString::fromUtf8(e.what())));
            } catch (...) {
                if (alive.expired())
                    co_return;
                this->setValue(this->value().failed(QStringLiteral("Unknown error")));
            }
        }
        const FutureProvider& p_;
    };
    Builder builder_;
};

// ---------------------------------------------------------------------------------------------
// Stream provider: values over time, emitted through a sink (from timers, replies, ...).

template <class T> class StreamSink {
public:
    // Copies can be kept in timers and reply handlers. The element pointer may outlive its target,
    // so it is followed only while the token lives.
    StreamSink(ValueElement<AsyncValue<T>>* element, std::weak_ptr<void> alive)
        : element_(element)
        , alive_(std::move(alive)) {}

    // Turns false on a rebuild as well as on disposal, so sinks from an earlier build fall silent
    // and only the newest one emits.
    bool isActive() const { return !alive_.expired(); }
    void push(T value) const {
        if (isActive())
            element_->setValue(AsyncValue<T>::withData(std::move(value)));
    }
    // Keeps the last data beside the message; the next push() clears the error.
    void error(QString message) const {
        if (isActive())
            element_->setValue(element_->value().failed(std::move(message)));
    }
    // The last emitted data, if any.
    std::optional<T> last() const {
        // After an error or at the start of a reload, this still gives the data kept from before,
        // even from an earlier build.
        if (!isActive() || !element_->hasValue())
            return std::nullopt;
        return element_->value().data;
    }

private:
    ValueElement<AsyncValue<T>>* element_;
    std::weak_ptr<void> alive_;
};

template <class T> class StreamProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Builder = std::function<void(Ref&, StreamSink<T>)>;

    StreamProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name))
        , builder_(std::move(builder)) {
        setAutoDispose(lifetime == Lifetime::autoDispose);
    }

    static const Value& valueOf(ElementBase& e) { return static_cast<Element&>(e).value(); }

    std::unique_ptr<ElementBase> createElement(ProviderScope& scope) const override {
        return std::make_unique<Element>(scope, *this);
    }

private:
    class Element : public ValueElement<Value> {
    public:
        Element(ProviderScope& scope, const StreamProvider& p)
            : ValueElement<Value>(scope, p)
            , p_(p) {}
        void performBuild() override {
            this->runBuild([this] {
                // The state stays loading until the builder or something it started pushes a value
                // or an error.
                this->setValue(this->hasValue() ? this->value().reloading() : Value::loading());
                // The builder returns at once and emits later; timers and replies parented to the
                // Ref's context end with the build.
                p_.builder_(this->ref(), StreamSink<T>(this, this->ref().aliveToken()));
            });
        }

    private:
        const StreamProvider& p_;
    };
    Builder builder_;
};

// ---------------------------------------------------------------------------------------------
// Family: one provider definition (and so one instance) per key.

template <class Key, class P> class Family {
public:
    using Factory = std::function<std::unique_ptr<P>(const Key&)>;
    explicit Family(Factory factory)
        : factory_(std::move(factory)) {}
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    // Equal keys give the same object, and its address is its identity in a scope, so two callers
    // asking for one key share one instance.
    const P& operator()(const Key& key) const {
        auto it = members_.find(key);
        if (it == members_.end())
            it = members_.emplace(key, factory_(key)).first;
        return *it->second;
    }

private:
    Factory factory_;
    // Mutable because lookups on a constant family fill it. Entries are never removed, so returned
    // references stay valid as long as the family, even after a scope has disposed of the
    // instance.
    mutable std::map<Key, std::unique_ptr<P>> members_;
};

} // namespace state
