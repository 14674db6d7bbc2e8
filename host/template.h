#pragma once
// An object template: data from which new copies of an object hierarchy are made.
#include <memory>
#include <string>

#include "host/ref.h"

namespace host {

class GameObject;

class TemplateSource {
  public:
    virtual ~TemplateSource() = default;
    // Builds a new hierarchy. It runs while the runtime holds lifecycle calls back, so the
    // created handlers run once the whole copy is built and placed.
    virtual Ref<GameObject> Build() const = 0;
    virtual std::string Name() const = 0;
};

class Template {
  public:
    Template() = default;
    explicit Template(std::shared_ptr<const TemplateSource> s) : source_(std::move(s)) {}
    explicit operator bool() const { return source_ != nullptr; }
    const TemplateSource* source() const { return source_.get(); }
    std::string name() const { return source_ ? source_->Name() : std::string(); }

  private:
    std::shared_ptr<const TemplateSource> source_;
};

}  // namespace host
