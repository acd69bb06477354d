(define (domain cycle3)
 (:requirements :typing :durative-actions)
 (:types hold)
 (:predicates (p ?h - hold) (q ?h - hold))
 (:durative-action keep
  :parameters (?h ?next - hold)
  :duration (= ?duration 2)
  :condition (over all (p ?h))
  :effect (and (at end (q ?h)) (at end (not (p ?next))))))
