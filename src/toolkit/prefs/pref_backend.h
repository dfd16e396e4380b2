#pragma once

#include <map>

#include "toolkit/base.h"

namespace vrk {

/// A key-value store. A missing key reads as the given default.
class IPrefValueBackend {
public:
    virtual ~IPrefValueBackend() = default;

    virtual bool hasKey(const std::string& name) const = 0;
    virtual std::string getString(const std::string& name, const std::string& defaultValue) const = 0;
    virtual void setString(const std::string& name, const std::string& value) = 0;
    virtual std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const = 0;
    virtual void setInt(const std::string& name, std::int32_t value) = 0;
    virtual float getFloat(const std::string& name, float defaultValue) const = 0;
    virtual void setFloat(const std::string& name, float value) = 0;
    virtual void save() = 0;
    virtual void delete_(const std::string& name) = 0;

    // Both kinds are stored as integers.
    std::uint32_t getUInt(const std::string& name, std::uint32_t defaultValue) const {
        return static_cast<std::uint32_t>(getInt(name, static_cast<std::int32_t>(defaultValue)));
    }
    void setUInt(const std::string& name, std::uint32_t value) { setInt(name, static_cast<std::int32_t>(value)); }
    bool getBool(const std::string& name, bool defaultValue) const { return getInt(name, defaultValue) != 0; }
    void setBool(const std::string& name, bool value) { setInt(name, value); }
};

using PrefBackendPtr = std::shared_ptr<IPrefValueBackend>;

/// The engine's store, which lasts across restarts.
namespace DevicePrefsBackend {
const PrefBackendPtr& instance();
}

/// A key may hold a value of each kind at once.
class InMemoryDevicePrefsBackend final : public IPrefValueBackend {
public:
    bool hasKey(const std::string& name) const override {
        return strings.contains(name) || ints.contains(name) || floats.contains(name);
    }
    std::string getString(const std::string& name, const std::string& defaultValue) const override {
        return get(strings, name, defaultValue);
    }
    void setString(const std::string& name, const std::string& value) override { strings[name] = value; }
    std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const override {
        return get(ints, name, defaultValue);
    }
    void setInt(const std::string& name, std::int32_t value) override { ints[name] = value; }
    float getFloat(const std::string& name, float defaultValue) const override {
        return get(floats, name, defaultValue);
    }
    void setFloat(const std::string& name, float value) override { floats[name] = value; }
    void save() override {}
    void delete_(const std::string& name) override {
        if (!strings.erase(name) && !ints.erase(name)) floats.erase(name);
    }

    std::map<std::string, std::string> strings;
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, float> floats;

private:
    template <class A>
    static A get(const std::map<std::string, A>& values, const std::string& name, const A& defaultValue) {
        const auto found = values.find(name);
        return found == values.end() ? defaultValue : found->second;
    }
};

/// Puts `scope`, with no separator, before every key.
class ScopedPrefValueBackend final : public IPrefValueBackend {
public:
    ScopedPrefValueBackend(PrefBackendPtr backend, std::string scope)
        : backend(std::move(backend)), scope(std::move(scope)) {}

    std::string key(const std::string& name) const { return scope + name; }

    bool hasKey(const std::string& name) const override { return backend->hasKey(key(name)); }
    std::string getString(const std::string& name, const std::string& defaultValue) const override {
        return backend->getString(key(name), defaultValue);
    }
    void setString(const std::string& name, const std::string& value) override { backend->setString(key(name), value); }
    std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const override {
        return backend->getInt(key(name), defaultValue);
    }
    void setInt(const std::string& name, std::int32_t value) override { backend->setInt(key(name), value); }
    float getFloat(const std::string& name, float defaultValue) const override {
        return backend->getFloat(key(name), defaultValue);
    }
    void setFloat(const std::string& name, float value) override { backend->setFloat(key(name), value); }
    void save() override { backend->save(); }
    void delete_(const std::string& name) override { backend->delete_(key(name)); }

    const PrefBackendPtr backend;
    const std::string scope;
};

} // namespace vrk
