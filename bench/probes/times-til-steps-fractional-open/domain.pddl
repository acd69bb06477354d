(define (domain d) (:requirements :strips :timed-initial-literals)
 (:predicates (open) (ready) (done))
 (:action work :parameters () :precondition (open) :effect (done)))
