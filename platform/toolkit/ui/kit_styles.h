/*
 * Gathers the style values of the widget kinds into one plain struct, which KitTheme stores whole
 * and hands out by const reference.
 */
#pragma once

#include "platform/toolkit/ui/button_style.h"
#include "platform/toolkit/ui/chip_style.h"
#include "platform/toolkit/ui/dialog_style.h"
#include "platform/toolkit/ui/message_bar_style.h"
#include "platform/toolkit/ui/modal_sheet_style.h"
#include "platform/toolkit/ui/progress_style.h"
#include "platform/toolkit/ui/surface_style.h"
#include "platform/toolkit/ui/text_field_style.h"
#include "platform/toolkit/ui/toggle_style.h"

namespace qm::ui {

// Every widget's look, filled by whoever builds the theme.
struct KitStyles {
    // The five button variants share one type and so can differ only in their values, not in which
    // properties they have.
    ButtonStyle filledButton;
    ButtonStyle elevatedButton;
    ButtonStyle outlinedButton;
    ButtonStyle textButton;
    ButtonStyle tonalButton;
    ChipStyle chip;
    SwitchStyle switchStyle;
    // Check box and radio also share a type but are filled separately, so changing one leaves the
    // other alone.
    CheckStyle checkbox;
    CheckStyle radio;
    ProgressStyle progress;
    TextFieldStyle textField;
    CardStyle card;
    DividerStyle divider;
    ScrollBarStyle scrollBar;
    AppBarStyle appBar;
    TooltipStyle tooltip;
    MessageBarStyle messageBar;
    ModalSheetStyle modalSheet;
    DialogStyle dialog;
};

}  // namespace qm::ui
