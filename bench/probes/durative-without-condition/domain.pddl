; A durative action without a :condition section (an empty "(and)" there is
; a syntax error), next to one that needs what the first one gives.
(define (domain unconditioned)
  (:requirements :strips :durative-actions)
  (:predicates (warm) (done))
  (:durative-action heat :parameters ()
    :duration (= ?duration 2)
    :effect (at end (warm)))
  (:durative-action bake :parameters ()
    :duration (= ?duration 3)
    :condition (and (at start (warm)) (over all (warm)))
    :effect (at end (done))))
