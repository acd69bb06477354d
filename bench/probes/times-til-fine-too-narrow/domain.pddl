(define (domain press) (:requirements :typing :durative-actions :timed-initial-literals)
 (:types switch) (:predicates (lit) (pressed ?s - switch))
 (:durative-action press :parameters (?s - switch) :duration (= ?duration 2)
  :condition (at start (lit)) :effect (at end (pressed ?s))))
