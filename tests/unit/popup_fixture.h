/*
 * Builds a complete popup object tree in code, with no scene file: the popup component sits on the
 * root, a dialog child holds two texts and two labelled buttons, and the cash text hangs from the
 * root itself, outside the dialog.
 */
#pragma once
// A confirmation popup with its dialog, texts, buttons and cash display, built in code.
#include <string>

#include "host/ui.h"
#include "menu/MainMenuPopUp.h"
#include "world_fixture.h"

namespace vyktest {

inline host::Ref<vyk::MainMenuPopUp> MakePopup(const std::string& name) {
    auto root = host::GameObject::Create(name);
    auto popup = root->AddComponent<vyk::MainMenuPopUp>();
    popup->Dialog = Child(root, "Dialog");
    popup->headingText = Child(popup->Dialog, "Heading")->AddComponent<host::Text>();
    popup->instructionText = Child(popup->Dialog, "Instruction")->AddComponent<host::Text>();
    // The loop writes through pointers to the popup's own button fields; comparing the address
    // picks the child's name, Yes or No.
    for (auto* b : {&popup->positiveButton, &popup->negativeButton}) {
        *b = Child(popup->Dialog, b == &popup->positiveButton ? "Yes" : "No")
                 ->AddComponent<host::Button>();
        Child(host::Ref<host::GameObject>(&(*b)->gameObject()), "Label")
            ->AddComponent<host::Text>();
    }
    popup->ScoreText = Child(root, "Cash")->AddComponent<host::Text>();
    popup->privacyPolicyUrl = "https://example.com/privacy";
    popup->moreGamesUrl = "https://example.com/apps";
    popup->storeDetailsUrl = "https://example.com/details?id=";
    return popup;
}

}  // namespace vyktest
