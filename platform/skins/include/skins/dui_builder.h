// Builds a control tree from a page file:
//
//   <Window size="w,h" caption="l,t,r,b" roundcorner="cx,cy">
//     <Font name="Microsoft YaHei" size="12" bold="true" default="true"/>   fonts 0, 1, ...
//     <Default name="Button" value="textcolor=&quot;#FF000000&quot;"/>        class defaults
//     <VerticalLayout ...> controls ... </VerticalLayout>                     the root
//   </Window>
//
// Control elements: Control, Container, VerticalLayout, HorizontalLayout, TabLayout, Label,
// Text, Button, Option, CheckBox; every other element is offered to the callback. The file
// is UTF-8; a relative path is taken from the resource path.
#pragma once

#include "dui_container.h"
#include "dui_controls.h"

class DUI_API IDialogBuilderCallback {
public:
    // A control for an element name the engine does not know, or nullptr to leave it out.
    virtual CControlUI* CreateControl(LPCWSTR className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

class DUI_API CDialogBuilder {
public:
    CDialogBuilder() = default;
    // The root control, or nullptr when the file is missing, not XML or holds no control.
    // `type` is unused (pages come from files). Without a manager the Window element's
    // attributes and fonts are skipped; the tree takes a manager when it is attached.
    CControlUI* Create(LPCWSTR xmlPath, LPCWSTR type = nullptr, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr);
};
