// The widget kit: themes, controls, dialogs and base controllers.
