// Registries of named component factories.
//
// Every family of pluggable components (a base class T deriving from
// RegisterableClass<T>) has one registry, filled by static registration
// objects while the library loads and only read afterwards:
//
//   // in a header, once per family:
//   template <>
//   struct ComponentRegistryName<MyFamily> {
//     static constexpr char value[] = "my family";
//   };
//   // next to each component:
//   NLP_TUXO_REGISTER_COMPONENT(MyFamily, "thing", ThingComponent);
//   // anywhere later:
//   std::unique_ptr<MyFamily> c(MyFamily::Create("thing"));
//
// An unknown type name is fatal; there is no non-fatal lookup.
#ifndef NLP_TUXO_COMPONENTS_COMMON_MOBILE_REGISTRY_H_
#define NLP_TUXO_COMPONENTS_COMMON_MOBILE_REGISTRY_H_

#include <cstring>
#include <string>

namespace nlp_tuxo {
namespace mobile {

namespace registry_internal {
// Writes "Unknown <registry> component: '<type>'." as a fatal message and
// stops the process.
[[noreturn]] void DieOfUnknownComponent(const char* registry_name, const std::string& type_name);
}  // namespace registry_internal

// The registry of one family: its name and a list of registrations, newest
// first. Constant-initialised, so registrations may run in any order during
// static initialisation.
template <typename T>
struct ComponentRegistry {
  struct Registration {
    const char* type_name;
    const char* class_name;  // for documentation only
    Registration* next;
    T* (*factory)();  // a new instance, owned by the caller
  };

  const char* name;
  Registration* head;

  // Static initialisation only.
  void Register(Registration* registration) {
    registration->next = head;
    head = registration;
  }

  // The first registration whose type name equals `type_name` byte for byte;
  // fatal when there is none.
  const Registration& Lookup(const std::string& type_name) const {
    for (const Registration* r = head; r != nullptr; r = r->next) {
      if (type_name.size() == strlen(r->type_name) &&
          memcmp(type_name.data(), r->type_name, type_name.size()) == 0) {
        return *r;
      }
    }
    registry_internal::DieOfUnknownComponent(name, type_name);
  }

  T* Create(const std::string& type_name) const { return Lookup(type_name).factory(); }
};

// The registry name of a family; specialised once per family with a
// `static constexpr char value[]`.
template <typename T>
struct ComponentRegistryName;

// Base of every family of registrable classes.
template <typename T>
class RegisterableClass {
 public:
  using Registry = ComponentRegistry<T>;

  static Registry* registry() { return &registry_; }

  // A new instance of the component registered as `type_name`, owned by the
  // caller; fatal for an unknown name.
  static T* Create(const std::string& type_name) { return registry_.Create(type_name); }

 private:
  static inline Registry registry_{ComponentRegistryName<T>::value, nullptr};
};

// One registration, pushed onto its family's registry when constructed.
template <typename T>
class ComponentRegistrar {
 public:
  ComponentRegistrar(const char* type_name, const char* class_name, T* (*factory)())
      : registration_{type_name, class_name, nullptr, factory} {
    RegisterableClass<T>::registry()->Register(&registration_);
  }
  ComponentRegistrar(const ComponentRegistrar&) = delete;
  ComponentRegistrar& operator=(const ComponentRegistrar&) = delete;

 private:
  typename ComponentRegistry<T>::Registration registration_;
};

#define NLP_TUXO_REGISTER_COMPONENT_CONCAT_(a, b) a##b
#define NLP_TUXO_REGISTER_COMPONENT_NAME_(line) \
  NLP_TUXO_REGISTER_COMPONENT_CONCAT_(nlp_tuxo_component_registrar_, line)

// Registers `component` (a class name without commas, default-constructible,
// derived from `family`) under `type_name`. Use at namespace scope in a .cc.
#define NLP_TUXO_REGISTER_COMPONENT(family, type_name, component)                   \
  static ::nlp_tuxo::mobile::ComponentRegistrar<family>                              \
      NLP_TUXO_REGISTER_COMPONENT_NAME_(__LINE__)(type_name, #component,            \
                                                   []() -> family* { return new component(); })

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_COMMON_MOBILE_REGISTRY_H_
