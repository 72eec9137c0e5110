#pragma once
// The joins between areas. A call up the library order goes through an
// interface (an abstract class) declared in the lower area; the upper area
// implements it and installs its implementation once at start-up
// (src/app/partlinks.cpp or the area's install function); tests install
// their own.
//
// Each interface has one Slot. It answers with what is installed, or until
// then with the lower area's default: the real procedure where the lower
// area can do it alone, else a stand-in for a part not built yet, a small
// class named NotBuilt… that derives from StandIn. Every slot registers
// itself here when the program loads, so one walk after start-up sees every
// join and the stand-ins still answering (tests/app/test_wiring.cpp).
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace wiring {

// A stand-in for a part not built yet. part() names the part as README's
// "What it does not do yet" names it.
class StandIn {
public:
    virtual ~StandIn() = default;
    virtual const char *part() const = 0;
};

class SlotBase {
public:
    SlotBase(const SlotBase &) = delete;
    SlotBase &operator=(const SlotBase &) = delete;

    // The interface's name, "namespace::Interface".
    const char *name() const { return m_name; }
    // The interface itself, so the walk can tell a name that is not the
    // interface's qualified one.
    virtual const std::type_info &interfaceType() const = 0;
    // The stand-in answering now, or nullptr.
    virtual const StandIn *standIn() const = 0;
    // The class answering now.
    virtual const std::type_info &answering() const = 0;
    // True while nothing is installed (the default answers).
    virtual bool atDefault() const = 0;
    // Puts the default back.
    virtual void uninstall() = 0;

protected:
    explicit SlotBase(const char *name);
    ~SlotBase() = default;

private:
    const char *m_name;
};

// Every slot of the program, in the order they registered.
const std::vector<SlotBase *> &allSlots();
// Puts every slot's default back (tests, between the program's wirings).
void uninstallAll();

template <class I>
class Slot final : public SlotBase {
public:
    // fallback must live as long as the slot (a static of the lower area).
    Slot(const char *name, I &fallback) : SlotBase(name), m_default(fallback) {}

    I &get() const { return m_installed ? *m_installed : m_default; }
    I *operator->() const { return &get(); }
    // Installs an implementation (not owned); nullptr puts the default back.
    void install(I *impl) { m_installed = impl; }
    I *installed() const { return m_installed; }

    const std::type_info &interfaceType() const override { return typeid(I); }
    const StandIn *standIn() const override { return dynamic_cast<const StandIn *>(&get()); }
    const std::type_info &answering() const override { return typeid(get()); }
    bool atDefault() const override { return m_installed == nullptr; }
    void uninstall() override { m_installed = nullptr; }

private:
    I &m_default;
    I *m_installed = nullptr;
};

// The name a slot is known by, "namespace::Interface", as a template
// argument.
template <std::size_t N>
struct SlotName {
    constexpr SlotName(const char (&name)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
    char text[N];
};

template <class I, class Default, SlotName Name>
Slot<I> &slotOf();

// Made when the program loads for every slot an accessor names, so the
// start-up walk sees the slot before anything has asked for it.
template <class I, class Default, SlotName Name>
inline const bool madeAtLoad = (slotOf<I, Default, Name>(), true);

// The slot of interface I whose default is a Default made on first use:
// one per pair, so a lower area's accessor is
//   wiring::Slot<I> &name() { return wiring::slotOf<I, Default, "ns::I">(); }
template <class I, class Default, SlotName Name>
Slot<I> &slotOf()
{
    static Default fallback;
    static Slot<I> slot(Name.text, fallback);
    (void)madeAtLoad<I, Default, Name>;
    return slot;
}

// Makes slots that are not made through slotOf (their default is not
// default-made) when the program loads, so the start-up walk sees them:
//
class AtLoad {
public:
    template <class... Accessor>
    explicit AtLoad(Accessor &...accessors)
    {
        (accessors(), ...);
    }
};

// Installs a default-made Impl that lasts as long as the program: the
// start-up's install of a part (one Impl per slot).
template <class Impl, class I>
void installStatic(Slot<I> &slot)
{
    static Impl impl;
    slot.install(&impl);
}

// Installs an implementation for a scope and puts back what was installed
// before (tests).
template <class I>
class Installing {
public:
    Installing(Slot<I> &slot, I *impl) : m_slot(slot), m_before(slot.installed()) { slot.install(impl); }
    ~Installing() { m_slot.install(m_before); }
    Installing(const Installing &) = delete;
    Installing &operator=(const Installing &) = delete;

private:
    Slot<I> &m_slot;
    I *m_before;
};

} // namespace wiring
