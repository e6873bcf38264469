// Named operations: the one mechanism behind the scheduler (Invoke by name), animation events
// at authored frames and on-screen buttons bound in a scene.
//
// Each behaviour class lists the operations reachable by name in a static table:
//
//   class Soldier : public vx::Behaviour {
//       VX_OPERATIONS(Soldier, vx::Behaviour, VX_OP(FindNearestEnemy), VX_OP(LateStart))
//   public:
//       void FindNearestEnemy();
//       ...
//
// Tables chain to the base class's table, so derived classes inherit their base's operations.
// The macro leaves the access specifier at `public:`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

class Behaviour;

// Optional argument of a named operation (buttons and animation events may carry one).
struct OpArg {
    enum class Kind { None, Int, Float, String } kind = Kind::None;
    int i = 0;
    float f = 0.0f;
    std::string s;
    static OpArg Int(int v) { OpArg a; a.kind = Kind::Int; a.i = v; a.f = static_cast<float>(v); return a; }
    static OpArg Float(float v) { OpArg a; a.kind = Kind::Float; a.f = v; a.i = static_cast<int>(v); return a; }
    static OpArg String(std::string v) { OpArg a; a.kind = Kind::String; a.s = std::move(v); return a; }
};

using OperationFn = void (*)(Behaviour&, const OpArg&);

struct Operation {
    std::string_view name;  // a view of the literal: lookups compare lengths before letters
    OperationFn fn;
};

struct OperationTable {
    const OperationTable* base;
    const Operation* ops;
    size_t count;
    // Finds an operation by name in this class or its bases; nullptr when absent.
    const Operation* Find(std::string_view name) const {
        for (const OperationTable* t = this; t; t = t->base)
            for (size_t i = 0; i < t->count; ++i)
                if (name == t->ops[i].name) return &t->ops[i];
        return nullptr;
    }
};

}  // namespace vx

#define VX_OP(Name) \
    ::vx::Operation { #Name, [](::vx::Behaviour& b_, const ::vx::OpArg&) { static_cast<Self_&>(b_).Name(); } }
#define VX_OP_INT(Name) \
    ::vx::Operation { #Name, [](::vx::Behaviour& b_, const ::vx::OpArg& a_) { static_cast<Self_&>(b_).Name(a_.i); } }
#define VX_OP_FLOAT(Name) \
    ::vx::Operation { #Name, [](::vx::Behaviour& b_, const ::vx::OpArg& a_) { static_cast<Self_&>(b_).Name(a_.f); } }
#define VX_OP_STRING(Name) \
    ::vx::Operation { #Name, [](::vx::Behaviour& b_, const ::vx::OpArg& a_) { static_cast<Self_&>(b_).Name(a_.s); } }

#define VX_OPERATIONS(Class, Base, ...)                                                         \
public:                                                                                         \
    static const ::vx::OperationTable& StaticOperations() {                                     \
        using Self_ = Class;                                                                    \
        static const ::vx::Operation ops_[] = {__VA_ARGS__};                                    \
        static const ::vx::OperationTable table_{&Base::StaticOperations(), ops_,               \
                                                 sizeof(ops_) / sizeof(ops_[0])};               \
        return table_;                                                                          \
    }                                                                                           \
    const ::vx::OperationTable& Operations() const override { return StaticOperations(); }      \
                                                                                                \
public:
