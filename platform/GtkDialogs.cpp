#include "platform/GtkDialogs.h"

#include "platform/CloseSignals.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/Glyphs.h"
#include "platform/MainWindow.h"
#include "platform/NativeFiles.h"
#include "platform/ShiftJis.h"
#include "platform/XdgFolders.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// GTK's own texts, in the user's language as its other dialogs show them.
const char* GtkText(const char* msgid) { return g_dgettext("gtk30", msgid); }

enum class GtkState { Untried, Up, Failed };
GtkState Started = GtkState::Untried;

bool StartGtk() {
    if (Started == GtkState::Untried) {
        // GTK would set every locale category from the environment; the
        // engine formats and compares in the C locale, so only the messages
        // follow the user (GTK's own buttons and questions).
        gtk_disable_setlocale();
        std::setlocale(LC_MESSAGES, "");
        Started = gtk_init_check(nullptr, nullptr) ? GtkState::Up : GtkState::Failed;
        if (Started == GtkState::Failed)
            std::fprintf(stderr, "pelmira: no display for the bonus dialogs; they are not shown\n");
    }
    return Started == GtkState::Up;
}

// A glob that matches the pattern's letters in either case, as the game's
// Windows filters do ("*.mp3" -> "*.[mM][pP]3").
std::string CaseFreePattern(std::string_view pattern) {
    std::string out;
    for (const char c : pattern) {
        const auto u = static_cast<unsigned char>(c);
        if (AsciiLower(u) != AsciiUpper(u)) {
            out += '[';
            out += static_cast<char>(AsciiLower(u));
            out += static_cast<char>(AsciiUpper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// Closes a GTK dialog run by gtk_dialog_run after the test's delay.
class DialogTimeout {
public:
    DialogTimeout(GtkWidget* dialog, std::uint32_t ms) {
        if (ms > 0) Source = g_timeout_add(ms, &DialogTimeout::Fire, dialog);
    }
    ~DialogTimeout() {
        if (Source != 0) g_source_remove(Source);
    }
    DialogTimeout(const DialogTimeout&) = delete;
    DialogTimeout& operator=(const DialogTimeout&) = delete;

private:
    static gboolean Fire(gpointer dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_CONTINUE;
    }
    guint Source = 0;
};

class GtkForm;

struct ControlLink {
    GtkForm* Form;
    int Control;
    int Item;
};

class GtkForm final : public ModalDialog {
public:
    GtkForm(const DialogLayout& layout, SdlMainWindow* parent, const std::string& family,
            std::uint32_t closeAfter)
        : ModalDialog(layout), Parent(parent), CloseAfter(closeAfter) {
        Build(family);
    }

    ~GtkForm() override {
        StopTimers();
        if (Css) {
            gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(Css));
            g_object_unref(Css);
        }
        if (Window) gtk_widget_destroy(Window);
    }

    bool ShowModal() override {
        if (Loop || !Window) return false;
        for (std::size_t i = 0; i < Form.Controls.size(); ++i) ControlChanged(static_cast<int>(i));
        gtk_widget_show(Window);
        PlaceOverParent();
        gtk_window_present(GTK_WINDOW(Window));
        if (TimerInterval > 0) TimerSource = g_timeout_add(TimerInterval, &GtkForm::TimerFired, this);
        ParentSource = g_timeout_add(50, &GtkForm::KeepParent, this);
        if (CloseAfter > 0) CloseSource = g_timeout_add(CloseAfter, &GtkForm::CloseFired, this);
        Loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(Loop);
        g_main_loop_unref(Loop);
        Loop = nullptr;
        StopTimers();
        gtk_widget_hide(Window);
        // Let the window system take the form away before the game draws.
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return true;
    }

    void Close() override {
        if (Loop) g_main_loop_quit(Loop);
    }

    bool Showing() const override { return Loop != nullptr; }

    // Runs a GTK dialog above the form; it is what a close signal or the
    // test's timer closes first.
    gint RunNested(GtkWidget* dialog) {
        const DialogTimeout timeout(dialog, CloseAfter);
        GtkWidget* outer = Nested;
        Nested = dialog;
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        Nested = outer;
        return response;
    }

    void ShowMessage(std::string_view text) override {
        GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(Window), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                                GTK_BUTTONS_OK, "%s", SjisToUtf8(text).c_str());
        gtk_window_set_title(GTK_WINDOW(box), SjisToUtf8(Form.MessageCaption).c_str());
        gtk_window_set_keep_above(GTK_WINDOW(box), StayOnTop);
        RunNested(box);
        gtk_widget_destroy(box);
    }

protected:
    std::optional<std::string> RunSaveChooser(const SaveFileRequest& request) override {
        const std::string title = request.Title.empty() ? GtkText("Save File") : SjisToUtf8(request.Title);
        GtkWidget* chooser = gtk_file_chooser_dialog_new(title.c_str(), GTK_WINDOW(Window), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                         GtkText("_Cancel"), GTK_RESPONSE_CANCEL, GtkText("_Save"),
                                                         GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        gtk_window_set_keep_above(GTK_WINDOW(chooser), StayOnTop);
        gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        gtk_file_chooser_set_local_only(files, TRUE);
        if (!request.FilterPattern.empty()) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, SjisToUtf8(request.FilterName).c_str());
            gtk_file_filter_add_pattern(filter, CaseFreePattern(request.FilterPattern).c_str());
            gtk_file_chooser_add_filter(files, filter);
        }
        if (!request.Folder.empty() && NativeDirectoryExists(request.Folder))
            gtk_file_chooser_set_current_folder(files, request.Folder.c_str());
        // The proposed name is a name of the machine already (UTF-8).
        gtk_file_chooser_set_current_name(files, request.FileName.c_str());

        const gint response = RunNested(chooser);
        std::optional<std::string> chosen;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (gchar* path = gtk_file_chooser_get_filename(files)) {
                chosen = path;
                g_free(path);
            }
        }
        gtk_widget_destroy(chooser);
        return chosen;
    }

    bool AskOverwrite(const std::string& path) override {
        gchar* name = g_filename_display_basename(path.c_str());
        GtkWidget* box = gtk_message_dialog_new(
            GTK_WINDOW(Window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
            GtkText(U8(u8"A file named \u201c%s\u201d already exists.  Do you want to replace it?")), name);
        g_free(name);
        gtk_dialog_add_button(GTK_DIALOG(box), GtkText("_Cancel"), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(box), GtkText("_Replace"), GTK_RESPONSE_ACCEPT);
        gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
        gtk_window_set_keep_above(GTK_WINDOW(box), StayOnTop);
        const gint response = RunNested(box);
        gtk_widget_destroy(box);
        return response == GTK_RESPONSE_ACCEPT;
    }

    void ControlChanged(int control) override {
        if (control < 0 || static_cast<std::size_t>(control) >= Widgets.size()) return;
        const DialogControl& c = Form.Controls[static_cast<std::size_t>(control)];
        GtkWidget* w = Widgets[static_cast<std::size_t>(control)];
        Updating = true;
        switch (c.Kind) {
        case ControlKind::Label:
            gtk_label_set_text(GTK_LABEL(w), SjisToUtf8(c.Caption).c_str());
            break;
        case ControlKind::Button:
            gtk_button_set_label(GTK_BUTTON(w), SjisToUtf8(c.Caption).c_str());
            break;
        case ControlKind::RadioGroup: {
            const std::vector<GtkWidget*>& radios = Radios[static_cast<std::size_t>(control)];
            for (std::size_t i = 0; i < radios.size(); ++i)
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radios[i]), static_cast<int>(i) == c.ItemIndex);
            break;
        }
        case ControlKind::Image:
            ShowImage(GTK_IMAGE(w), c.Image);
            break;
        }
        Updating = false;
        gtk_widget_set_visible(w, c.Visible);
    }

private:
    void Build(const std::string& family) {
        Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* window = GTK_WINDOW(Window);
        // A name of its own, so that its style reaches none of the other forms.
        static int forms = 0;
        const std::string id = "#pelmira-form" + std::to_string(++forms);
        gtk_widget_set_name(Window, id.c_str() + 1);
        gtk_window_set_title(window, SjisToUtf8(Form.Caption).c_str());
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_resizable(window, FALSE);
        gtk_window_set_modal(window, TRUE);
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        g_signal_connect(Window, "delete-event", G_CALLBACK(&GtkForm::DeleteEvent), this);

        // The form's font, and buttons that fit the form's sizes rather than
        // the theme's larger ones.
        std::string css = id + " button { min-height: 0; min-width: 0; padding: 0 4px; }\n";
        const int pixels = FontPixelHeight(Form.FontHeight);
        css += id + ", " + id + " * { font-size: " + std::to_string(pixels) + "px;";
        if (!family.empty()) css += " font-family: \"" + family + "\";";
        css += " }\n";
        Css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(Css, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(Css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

        GtkWidget* fixed = gtk_fixed_new();
        gtk_widget_set_size_request(fixed, Form.ClientWidth, Form.ClientHeight);
        gtk_container_add(GTK_CONTAINER(Window), fixed);

        Widgets.resize(Form.Controls.size(), nullptr);
        Radios.resize(Form.Controls.size());
        GList* focusChain = nullptr;
        for (std::size_t i = 0; i < Form.Controls.size(); ++i) {
            const DialogControl& c = Form.Controls[i];
            GtkWidget* w = MakeControl(c, static_cast<int>(i));
            if (c.Width > 0 && c.Height > 0) gtk_widget_set_size_request(w, c.Width, c.Height);
            if (!c.Hint.empty() && c.ShowHint) gtk_widget_set_tooltip_text(w, SjisToUtf8(c.Hint).c_str());
            gtk_widget_show_all(w);
            // Shown and hidden by the form's state only.
            gtk_widget_set_no_show_all(w, TRUE);
            gtk_fixed_put(GTK_FIXED(fixed), w, c.Left, c.Top);
            Widgets[i] = w;
            if (c.Kind != ControlKind::Label && c.Kind != ControlKind::Image) focusChain = g_list_append(focusChain, w);
        }
        // The form's tab order, not the one GTK would take from the places.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_list_free(focusChain);
        gtk_widget_show(fixed);
        gtk_widget_realize(Window);
        MakeTransient();
        // Transient for the game window, the form stays above it and below
        // the game's own message boxes, which are transient for it too;
        // where the window system gives no such link it stays above all.
        StayOnTop = Foreign == nullptr;
        gtk_window_set_keep_above(window, StayOnTop);
    }

    GtkWidget* MakeControl(const DialogControl& c, int index) {
        switch (c.Kind) {
        case ControlKind::Label: {
            GtkWidget* label = gtk_label_new(SjisToUtf8(c.Caption).c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
            return label;
        }
        case ControlKind::Button: {
            GtkWidget* button = gtk_button_new_with_label(SjisToUtf8(c.Caption).c_str());
            if (!c.Icon.empty() && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), c.Icon.c_str())) {
                gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name(c.Icon.c_str(), GTK_ICON_SIZE_BUTTON));
                gtk_button_set_image_position(GTK_BUTTON(button), GTK_POS_RIGHT);
                gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
            }
            g_signal_connect(button, "clicked", G_CALLBACK(&GtkForm::Clicked), Link(index, 0));
            return button;
        }
        case ControlKind::RadioGroup: {
            GtkWidget* frame = gtk_frame_new(SjisToUtf8(c.Caption).c_str());
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
            gtk_container_add(GTK_CONTAINER(frame), box);
            GtkWidget* previous = nullptr;
            for (std::size_t item = 0; item < c.Items.size(); ++item) {
                GtkWidget* radio = gtk_radio_button_new_with_label_from_widget(
                    previous ? GTK_RADIO_BUTTON(previous) : nullptr, SjisToUtf8(c.Items[item]).c_str());
                gtk_box_pack_start(GTK_BOX(box), radio, TRUE, TRUE, 0);
                g_signal_connect(radio, "toggled", G_CALLBACK(&GtkForm::Toggled), Link(index, static_cast<int>(item)));
                Radios[static_cast<std::size_t>(index)].push_back(radio);
                previous = radio;
            }
            return frame;
        }
        case ControlKind::Image:
            return gtk_image_new();
        }
        return gtk_label_new("");
    }

    ControlLink* Link(int control, int item) {
        Links.push_back(std::make_unique<ControlLink>(ControlLink{this, control, item}));
        return Links.back().get();
    }

    static void ShowImage(GtkImage* image, const DialogImage& picture) {
        if (picture.Empty()) {
            gtk_image_clear(image);
            return;
        }
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.Width, picture.Height);
        if (!pixbuf) {
            gtk_image_clear(image);
            return;
        }
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 3;
        for (int y = 0; y < picture.Height; ++y)
            std::copy_n(picture.Rgb.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes,
                        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
        gtk_image_set_from_pixbuf(image, pixbuf);
        g_object_unref(pixbuf);
    }

    void MakeTransient() {
#ifdef GDK_WINDOWING_X11
        GdkDisplay* display = gtk_widget_get_display(Window);
        const unsigned long parent = Parent ? Parent->X11Window() : 0;
        if (parent == 0 || !GDK_IS_X11_DISPLAY(display)) return;
        Foreign = gdk_x11_window_foreign_new_for_display(display, parent);
        if (Foreign) gdk_window_set_transient_for(gtk_widget_get_window(Window), Foreign);
#endif
    }

    // Centred on the game window, as the form asks.
    void PlaceOverParent() {
        if (!Foreign) {
            gtk_window_set_position(GTK_WINDOW(Window), GTK_WIN_POS_CENTER);
            return;
        }
        int x = 0, y = 0;
        gdk_window_get_origin(Foreign, &x, &y);
        const int width = gdk_window_get_width(Foreign), height = gdk_window_get_height(Foreign);
        int ownWidth = 0, ownHeight = 0;
        gtk_window_get_size(GTK_WINDOW(Window), &ownWidth, &ownHeight);
        gtk_window_move(GTK_WINDOW(Window), x + (width - ownWidth) / 2, y + (height - ownHeight) / 2);
    }

    void StopTimers() {
        for (guint* source : {&TimerSource, &ParentSource, &CloseSource}) {
            if (*source != 0) g_source_remove(*source);
            *source = 0;
        }
    }

    static void Clicked(GtkButton*, gpointer data) {
        const auto* link = static_cast<ControlLink*>(data);
        if (link->Form->Loop) link->Form->OnClick(link->Control);
    }

    static void Toggled(GtkToggleButton* radio, gpointer data) {
        const auto* link = static_cast<ControlLink*>(data);
        if (!link->Form->Updating && gtk_toggle_button_get_active(radio)) link->Form->ItemChosen(link->Control, link->Item);
    }

    static gboolean DeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<GtkForm*>(data)->Close();
        return TRUE;
    }

    static gboolean TimerFired(gpointer data) {
        static_cast<GtkForm*>(data)->OnTimer();
        return G_SOURCE_CONTINUE;
    }

    // The game window keeps its picture while it gets no frames. A close
    // signal closes whatever is up here, so that the game's loop gets it.
    static gboolean KeepParent(gpointer data) {
        auto* form = static_cast<GtkForm*>(data);
        if (SdlMainWindow* parent = form->Parent) {
            parent->PumpEvents();
            parent->Redraw();
        }
        if (CloseSignalPending()) {
            if (form->Nested) gtk_dialog_response(GTK_DIALOG(form->Nested), GTK_RESPONSE_CANCEL);
            form->Close();
        }
        return G_SOURCE_CONTINUE;
    }

    static gboolean CloseFired(gpointer data) {
        static_cast<GtkForm*>(data)->Close();
        return G_SOURCE_CONTINUE;
    }

    SdlMainWindow* Parent;
    std::uint32_t CloseAfter;
    GtkWidget* Window = nullptr;
    // The save dialog or message box running above the form, if any.
    GtkWidget* Nested = nullptr;
    GdkWindow* Foreign = nullptr;
    bool StayOnTop = true;
    GtkCssProvider* Css = nullptr;
    GMainLoop* Loop = nullptr;
    guint TimerSource = 0;
    guint ParentSource = 0;
    guint CloseSource = 0;
    bool Updating = false;
    std::vector<GtkWidget*> Widgets;
    std::vector<std::vector<GtkWidget*>> Radios;
    std::vector<std::unique_ptr<ControlLink>> Links;
};

} // namespace

GtkDialogService::GtkDialogService(SdlMainWindow* parent, FreeTypeRasteriser* fonts) : Parent(parent), Fonts(fonts) {}

GtkDialogService::~GtkDialogService() = default;

bool GtkDialogService::Available() { return StartGtk(); }

std::unique_ptr<ModalDialog> GtkDialogService::CreateDialog(const DialogLayout& layout) {
    if (!StartGtk()) return nullptr;
    const std::string family = Fonts ? Fonts->FamilyFor(layout.FontFace) : std::string();
    return std::make_unique<GtkForm>(layout, Parent, family, CloseAfterMs);
}

std::string GtkDialogService::DesktopFolder() {
    // GLib reads the user's folder table (user-dirs.dirs) and falls back to
    // ~/Desktop itself.
    if (const gchar* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP)) {
        const std::string folder = desktop;
        if (NativeDirectoryExists(folder)) return folder;
    }
    return HomeFolder();
}

} // namespace platform
