#include "platform/ScriptedDialogs.h"

namespace platform {

namespace {

class ScriptedDialog final : public ModalDialog {
public:
    ScriptedDialog(const DialogLayout& layout, ScriptedDialogService& service)
        : ModalDialog(layout), Service(service) {}

    bool ShowModal() override {
        if (Up) return false;
        Up = true;
        Service.Shown.push_back(Form);
        while (Up) {
            if (Service.Steps.empty()) {
                Up = false;
                Record("closed at the script's end");
                break;
            }
            const ScriptedDialogService::Step step = Service.Steps.front();
            Service.Steps.pop_front();
            Play(step);
            Service.AfterStep();
        }
        return true;
    }

    void Close() override { Up = false; }
    bool Showing() const override { return Up; }
    void ShowMessage(std::string_view text) override { Service.Messages.emplace_back(text); }

protected:
    std::optional<std::string> RunSaveChooser(const SaveFileRequest& request) override {
        Service.Choosers.push_back(request);
        if (Service.Files.empty()) return std::nullopt;
        std::optional<std::string> answer = Service.Files.front();
        Service.Files.pop_front();
        return answer;
    }

    bool AskOverwrite(const std::string& path) override {
        Service.Questions.push_back(path);
        if (Service.Overwrites.empty()) return false;
        const bool yes = Service.Overwrites.front();
        Service.Overwrites.pop_front();
        return yes;
    }

    void ControlChanged(int) override {}

private:
    void Play(const ScriptedDialogService::Step& step) {
        using Kind = ScriptedDialogService::Step::Kind;
        switch (step.What) {
        case Kind::Click: {
            const int control = Find(step.Control);
            // Nobody can click what is not there to see.
            if (control < 0 || !IsVisible(control)) {
                Service.Refused.push_back("click " + step.Control);
                return;
            }
            // The form outlives its own modal run (nobody can delete a
            // form that is up), so the trace may follow the handler.
            OnClick(control);
            Record("click " + step.Control);
            break;
        }
        case Kind::Choose: {
            const int control = Find(step.Control);
            if (control < 0 || !IsVisible(control) || step.Item < 0 ||
                static_cast<std::size_t>(step.Item) >= Form.Controls[static_cast<std::size_t>(control)].Items.size()) {
                Service.Refused.push_back("choose " + step.Control);
                return;
            }
            ItemChosen(control, step.Item);
            Record("choose " + step.Control + " " + std::to_string(step.Item));
            break;
        }
        case Kind::Tick:
            if (TimerInterval == 0) {
                ++Service.TicksWithoutTimer;
                return;
            }
            OnTimer();
            Record("tick");
            break;
        case Kind::CloseWindow:
            Up = false;
            Record("close window");
            break;
        }
    }

    void Record(std::string what) {
        ScriptedDialogService::Trace trace{std::move(what), {}};
        for (const DialogControl& c : Form.Controls)
            if (c.Visible) trace.Visible.push_back(c.Name);
        Service.Traces.push_back(std::move(trace));
    }

    ScriptedDialogService& Service;
    bool Up = false;
};

} // namespace

std::unique_ptr<ModalDialog> ScriptedDialogService::CreateDialog(const DialogLayout& layout) {
    if (!DisplayAvailable) return nullptr;
    ++Created;
    return std::make_unique<ScriptedDialog>(layout, *this);
}

} // namespace platform
